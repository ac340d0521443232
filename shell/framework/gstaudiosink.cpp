/*
 * Holds one process-wide factory; createAudioSink() adopts what it makes, or returns an empty
 * pointer while none is set.
 */
#include "shell/framework/gstaudiosink.h"

namespace fw {

namespace {

AudioSinkFactory& factory()
{
    static AudioSinkFactory instance;
    return instance;
}

} // namespace

void setAudioSinkFactory(AudioSinkFactory newFactory)
{
    factory() = std::move(newFactory);
}

GstPtr<GstElement> createAudioSink()
{
    return factory() ? GstPtr<GstElement>::adopt(factory()()) : GstPtr<GstElement>();
}

} // namespace fw
