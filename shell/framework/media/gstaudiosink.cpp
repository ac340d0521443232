#include "shell/framework/media/gstaudiosink.h"

namespace fw {

namespace {

// The element autoaudiosink chose when it opened: its only child.
GstPtr<GstElement> chosenChild(GstElement* autoSink)
{
    return GstPtr<GstElement>::adopt(
        GST_ELEMENT_CAST(gst_child_proxy_get_child_by_index(GST_CHILD_PROXY(autoSink), 0)));
}

// Which sink plays sound here. Asked once: autoaudiosink opens every candidate until one works,
// which costs time, memory and a warning per failing device each time it is asked.
GstElementFactory* probedSinkFactory()
{
    static const GstPtr<GstElementFactory> chosen = [] {
        GstPtr<GstElementFactory> result;
        if (auto autoSink = GstPtr<GstElement>::adopt(gst_element_factory_make("autoaudiosink", nullptr))) {
            if (gst_element_set_state(autoSink.get(), GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
                if (const auto child = chosenChild(autoSink.get()))
                    result = GstPtr<GstElementFactory>::ref(gst_element_get_factory(child.get()));
            }
            gst_element_set_state(autoSink.get(), GST_STATE_NULL);
        }
        if (!result)
            result = GstPtr<GstElementFactory>::adopt(gst_element_factory_find("fakesink"));
        return result;
    }();
    return chosen.get();
}

} // namespace

GstPtr<GstElement> createAudioSink(const AudioSinkFactory& factory)
{
    ensureGstreamer();
    if (factory)
        return GstPtr<GstElement>::adopt(factory());
    GstElementFactory* chosen = probedSinkFactory();
    auto sink = GstPtr<GstElement>::adopt(chosen ? gst_element_factory_create(chosen, nullptr) : nullptr);
    // A fake sink (no sound device) would otherwise run as fast as it can; real time keeps a cue as
    // long as it would be heard, as autoaudiosink's own fallback does.
    if (sink && g_object_class_find_property(G_OBJECT_GET_CLASS(sink.get()), "sync"))
        g_object_set(sink.get(), "sync", TRUE, nullptr);
    return sink;
}

} // namespace fw
