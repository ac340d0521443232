/*
 * Blocking helpers over a GStreamer element's bus. changeStateSync() requests a state and, unless
 * that succeeds at once, looks for the outcome through waitForMessage() and turns an error into
 * text with messageErrorText(). The wait pops messages, so whatever it discards is lost to every
 * other reader of that bus.
 */
#include "shell/framework/media/gst.h"

#include <algorithm>
#include <mutex>

namespace fw {

void ensureGstreamer()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

QString messageErrorText(GstMessage* message)
{
    GError* parsed = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        gst_message_parse_error(message, &parsed, nullptr);
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING)
        gst_message_parse_warning(message, &parsed, nullptr);
    // Other message types leave parsed null, which gives a null string.
    const GErrorHandle error(parsed);
    return error ? QString::fromUtf8(error->message) : QString();
}

GstPtr<GstMessage> waitForMessage(GstElement* element, GstMessageType types, std::chrono::nanoseconds timeout)
{
    const auto bus = GstPtr<GstBus>::adopt(gst_element_get_bus(element));
    // A negative timeout becomes 0: cast unclamped, -1 would turn into the largest unsigned value,
    // which is GST_CLOCK_TIME_NONE, and wait for ever.
    const GstClockTime ns =
        timeout == std::chrono::nanoseconds::max()
            ? GST_CLOCK_TIME_NONE
            : static_cast<GstClockTime>(std::max<std::chrono::nanoseconds::rep>(timeout.count(), 0));
    return GstPtr<GstMessage>::adopt(gst_bus_timed_pop_filtered(bus.get(), ns, types));
}

QString changeStateSync(GstElement* element, GstState state, std::chrono::nanoseconds timeout)
{
    using namespace std::chrono_literals;
    const GstStateChangeReturn result = gst_element_set_state(element, state);
    // NO_PREROLL is how a live source succeeds: no ASYNC_DONE follows, so waiting for one would
    // run into the timeout.
    if (result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL)
        return {};
    // A failed change has normally posted its reason already; an asynchronous one ends with
    // ASYNC_DONE or with the error that stopped it.
    const auto types = static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE);
    const auto message = waitForMessage(element, types, result == GST_STATE_CHANGE_FAILURE ? 0ns : timeout);
    if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR)
        return messageErrorText(message.get());
    // An ASYNC_DONE popped after a failed change must not pass for success.
    if (message && result != GST_STATE_CHANGE_FAILURE)
        return {};
    return result == GST_STATE_CHANGE_FAILURE ? QStringLiteral("The media could not be opened.")
                                              : QStringLiteral("The media did not become ready in time.");
}

} // namespace fw
