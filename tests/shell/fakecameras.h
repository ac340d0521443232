#pragma once
// Two cameras of a device provider of the tests' own, standing in for a built-in and a USB camera:
// each gives a live test source with a pattern of its own, can be pulled out and plugged in again,
// and can fail to read as a V4L2 camera does when it is pulled out while streaming.

#include "shell/framework/media/gst.h"

#include <gst/gst.h>

namespace fakecameras {

constexpr int kWhite = 3; // videotestsrc patterns
constexpr int kBlue = 6;

struct Camera
{
    const char* name;
    const char* path;
    int pattern;
    bool plugged = true;
    fw::GstPtr<GstElement> source = {}; // the element made last for it
    fw::GstPtr<GstDevice> device = {};  // while the provider runs and the camera is plugged in
};
enum Index
{
    kIntegrated,
    kUsb
};
inline Camera cameras[] = {{"Integrated Camera", "/dev/fake-video0", kBlue},
                           {"USB Camera", "/dev/fake-video2", kWhite}};

} // namespace fakecameras

struct FbFakeDevice
{
    GstDevice parent;
    int camera;
};
struct FbFakeDeviceClass
{
    GstDeviceClass parent_class;
};
G_DEFINE_TYPE(FbFakeDevice, fb_fake_device, GST_TYPE_DEVICE)

static GstElement* fb_fake_device_create_element(GstDevice* device, const gchar* name)
{
    fakecameras::Camera& camera = fakecameras::cameras[reinterpret_cast<FbFakeDevice*>(device)->camera];
    GstElement* source = gst_element_factory_make("videotestsrc", name);
    g_object_set(source, "pattern", camera.pattern, "is-live", TRUE, nullptr);
    camera.source = fw::GstPtr<GstElement>::adopt(source);
    gst_object_ref(source); // the caller's reference, floating no more
    return source;
}
static void fb_fake_device_class_init(FbFakeDeviceClass* klass)
{
    GST_DEVICE_CLASS(klass)->create_element = fb_fake_device_create_element;
}
static void fb_fake_device_init(FbFakeDevice*)
{
}

struct FbFakeProvider
{
    GstDeviceProvider parent;
};
struct FbFakeProviderClass
{
    GstDeviceProviderClass parent_class;
};
G_DEFINE_TYPE(FbFakeProvider, fb_fake_provider, GST_TYPE_DEVICE_PROVIDER)

namespace fakecameras {

inline GstDevice* newDevice(int index)
{
    const Camera& camera = cameras[index];
    const auto caps = fw::GstPtr<GstCaps>::adopt(gst_caps_new_empty_simple("video/x-raw"));
    const fw::GstStructureHandle properties(
        gst_structure_new("v4l2deviceprovider", "device.path", G_TYPE_STRING, camera.path, nullptr));
    auto* device = static_cast<FbFakeDevice*>(g_object_new(fb_fake_device_get_type(), "display-name", camera.name,
                                                           "device-class", "Video/Source", "caps", caps.get(),
                                                           "properties", properties.get(), nullptr));
    device->camera = index;
    return GST_DEVICE(device);
}

inline fw::GstPtr<GstDeviceProvider> provider()
{
    return fw::GstPtr<GstDeviceProvider>::adopt(gst_device_provider_factory_get_by_name("fbfakecameras"));
}

// Plugs camera `index` in or pulls it out; a running device monitor hears of it.
inline void setPlugged(int index, bool plugged)
{
    Camera& camera = cameras[index];
    if (camera.plugged == plugged)
        return;
    camera.plugged = plugged;
    const auto owner = provider();
    if (!gst_device_provider_is_started(owner.get()))
        return; // the next probe or start tells
    if (plugged) {
        camera.device = fw::GstPtr<GstDevice>::adopt(newDevice(index));
        gst_device_provider_device_add(owner.get(), camera.device.get());
    } else if (camera.device) {
        gst_device_provider_device_remove(owner.get(), camera.device.get());
        camera.device.reset();
    }
}

// The source of camera `index` stops reading, as a pulled-out V4L2 camera does.
inline void failReading(int index)
{
    if (GstElement* source = cameras[index].source.get())
        GST_ELEMENT_ERROR(source, RESOURCE, READ, (nullptr), (nullptr));
}

} // namespace fakecameras

static GList* fb_fake_provider_probe(GstDeviceProvider*)
{
    GList* devices = nullptr;
    for (int i = 0; i < int(std::size(fakecameras::cameras)); ++i) {
        if (fakecameras::cameras[i].plugged)
            devices = g_list_append(devices, fakecameras::newDevice(i));
    }
    return devices;
}
// Started by a running device monitor: the cameras plugged in are added, and setPlugged() adds and
// removes them from then on.
static gboolean fb_fake_provider_start(GstDeviceProvider* provider)
{
    for (int i = 0; i < int(std::size(fakecameras::cameras)); ++i) {
        fakecameras::Camera& camera = fakecameras::cameras[i];
        if (!camera.plugged)
            continue;
        camera.device = fw::GstPtr<GstDevice>::adopt(fakecameras::newDevice(i));
        gst_device_provider_device_add(provider, camera.device.get());
    }
    return TRUE;
}
static void fb_fake_provider_stop(GstDeviceProvider*)
{
    for (fakecameras::Camera& camera : fakecameras::cameras)
        camera.device.reset(); // the provider lets go of its own list
}
static void fb_fake_provider_class_init(FbFakeProviderClass* klass)
{
    GST_DEVICE_PROVIDER_CLASS(klass)->probe = fb_fake_provider_probe;
    GST_DEVICE_PROVIDER_CLASS(klass)->start = fb_fake_provider_start;
    GST_DEVICE_PROVIDER_CLASS(klass)->stop = fb_fake_provider_stop;
    gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass), "Test cameras", "Source/Video",
                                                  "Two cameras for the tests", "Framebooth");
}
static void fb_fake_provider_init(FbFakeProvider*)
{
}

static gboolean fb_register_fake_cameras(GstPlugin* plugin)
{
    // Above every real provider, so that the test's cameras come first.
    return gst_device_provider_register(plugin, "fbfakecameras", GST_RANK_PRIMARY + 100, fb_fake_provider_get_type());
}

namespace fakecameras {

// Registers the provider, once per process.
inline bool registerProvider()
{
    fw::ensureGstreamer();
    return gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "fbfakecameras", "Test cameras",
                                      fb_register_fake_cameras, "1.0", "LGPL", "tests", "framebooth", "tests");
}

} // namespace fakecameras
