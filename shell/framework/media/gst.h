#pragma once

#include <QString>

#include <gst/gst.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace fw {

// Initialises GStreamer once per process; safe to call from any thread, as often as wanted.
void ensureGstreamer();

// How a GStreamer type is referenced. GstObject and everything derived from it is the default; the
// mini objects that we hold have their own functions.
template <typename T> struct GstRefTraits
{
    static void ref(T* p) { gst_object_ref(p); }
    static void unref(T* p) { gst_object_unref(p); }
    // A new element starts with a floating reference; sinking it makes that reference ours, so that a
    // bin taking the element adds its own reference instead of stealing ours.
    static void sink(T* p)
    {
        if (g_object_is_floating(p))
            gst_object_ref_sink(p);
    }
};

template <> struct GstRefTraits<GstMessage>
{
    static void ref(GstMessage* p) { gst_message_ref(p); }
    static void unref(GstMessage* p) { gst_message_unref(p); }
    static void sink(GstMessage*) {}
};

template <> struct GstRefTraits<GstCaps>
{
    static void ref(GstCaps* p) { gst_caps_ref(p); }
    static void unref(GstCaps* p) { gst_caps_unref(p); }
    static void sink(GstCaps*) {}
};

template <> struct GstRefTraits<GstSample>
{
    static void ref(GstSample* p) { gst_sample_ref(p); }
    static void unref(GstSample* p) { gst_sample_unref(p); }
    static void sink(GstSample*) {}
};

// Owns one reference to a GStreamer object. adopt() takes over the reference the caller holds (the
// result of a *_new, *_make or *_get_* call that returns a reference); ref() adds one of its own to an
// object that someone else keeps. The two are spelt apart on purpose: which one a call needs is a
// question of the function that gave the pointer, and the code says which answer it took.
template <typename T> class GstPtr
{
public:
    GstPtr() = default;
    static GstPtr adopt(T* p)
    {
        if (p)
            GstRefTraits<T>::sink(p);
        return GstPtr(p);
    }
    static GstPtr ref(T* p)
    {
        if (p)
            GstRefTraits<T>::ref(p);
        return GstPtr(p);
    }

    GstPtr(const GstPtr& other) : m_p(other.m_p)
    {
        if (m_p)
            GstRefTraits<T>::ref(m_p);
    }
    GstPtr(GstPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    GstPtr& operator=(GstPtr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~GstPtr() { reset(); }

    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Gives the reference back to the caller, for functions that take one over.
    T* release() { return std::exchange(m_p, nullptr); }
    void reset()
    {
        if (T* p = std::exchange(m_p, nullptr))
            GstRefTraits<T>::unref(p);
    }

private:
    explicit GstPtr(T* p) : m_p(p) {}
    T* m_p = nullptr;
};

// Frees what GLib or GStreamer handed over with the function that belongs to it, for the handles
// below: values that are owned once and freed, not shared by reference.
template <auto Free> struct GFreeFunction
{
    template <typename T> void operator()(T* p) const { Free(p); }
};

// A structure of our own, or one that a call handed over (gst_device_get_properties()).
using GstStructureHandle = std::unique_ptr<GstStructure, GFreeFunction<gst_structure_free>>;
// A string that GLib allocated (gst_device_get_display_name(), …).
using GCharHandle = std::unique_ptr<gchar, GFreeFunction<g_free>>;
// An error that a call reported through its GError** parameter.
using GErrorHandle = std::unique_ptr<GError, GFreeFunction<g_error_free>>;

// Takes over a list of object references, as gst_device_monitor_get_devices() hands it out, and
// gives its objects in their order, each in a handle of its own. The list itself is freed.
template <typename T> std::vector<GstPtr<T>> takeObjectList(GList* list)
{
    struct FreeObjectList
    {
        void operator()(GList* l) const { g_list_free_full(l, gst_object_unref); }
    };
    const std::unique_ptr<GList, FreeObjectList> owned(list);
    std::vector<GstPtr<T>> objects;
    for (GList* entry = list; entry; entry = entry->next)
        objects.push_back(GstPtr<T>::ref(static_cast<T*>(entry->data)));
    return objects;
}

// The text of an ERROR or WARNING message: the GError's own message.
QString messageErrorText(GstMessage* message);

// Waits on the bus of `element` for its first message of one of `types`, discarding the messages of
// other types. Empty when none came within `timeout`; nanoseconds::max() waits for ever.
GstPtr<GstMessage> waitForMessage(GstElement* element, GstMessageType types, std::chrono::nanoseconds timeout);

// Sets `element` to `state` and, when the change completes asynchronously, waits for it. Returns the
// text of the error that stopped it, or a null string when the state was reached.
QString changeStateSync(GstElement* element, GstState state, std::chrono::nanoseconds timeout);

} // namespace fw
