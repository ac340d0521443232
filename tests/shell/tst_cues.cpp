// The media player and the sound cues, heard through a recording audio sink.
#include "art/gen/wav.h"
#include "shell/cue.h"
#include "shell/framework/files/error.h"
#include "shell/framework/files/filereader.h"
#include "shell/framework/media/gst.h"
#include "shell/framework/media/mediaplayer.h"
#include "shell/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <gst/app/gstappsink.h>
#include <gst/gsttracer.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using win32::SND_ASYNC;
using win32::SND_NODEFAULT;
using win32::sndPlaySoundA;

constexpr int kSampleRate = 8000;

// What one stream (one file played) delivered to a sink, written by GStreamer's streaming thread.
struct Recording
{
    std::atomic<qint64> samples{0};
    std::atomic<bool> ended{false}; // the end of the stream reached the sink
};

// One sink made by the recorder: a player keeps its sink for every file it plays, so the sink keeps
// one Recording per stream, started by the stream's first event.
class RecordingSink
{
public:
    void startStream()
    {
        const std::lock_guard lock(m_mutex);
        m_streams.push_back(std::make_shared<Recording>());
    }
    std::shared_ptr<Recording> current()
    {
        const std::lock_guard lock(m_mutex);
        if (m_streams.empty())
            m_streams.push_back(std::make_shared<Recording>());
        return m_streams.back();
    }
    std::vector<std::shared_ptr<Recording>> streams()
    {
        const std::lock_guard lock(m_mutex);
        return m_streams;
    }

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Recording>> m_streams;
};

// A sink factory whose sinks play in real time (sync) and count the samples they are given, one
// Recording per stream, in the order the streams reached the sinks. The cues play through it while
// it lives; a media player is given it. A player asks for one sink when it builds its pipeline, so
// the sinks made are the pipelines built.
class AudioRecorder
{
public:
    AudioRecorder() { setCueAudioSinkFactory(sinkFactory()); }
    ~AudioRecorder() { setCueAudioSinkFactory({}); } // the cues' pipeline and its sink go here
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    fw::AudioSinkFactory sinkFactory()
    {
        return [this] { return makeSink(); };
    }

    // Every stream heard so far, sink by sink.
    std::vector<std::shared_ptr<Recording>> streams() const
    {
        std::vector<std::shared_ptr<Recording>> all;
        for (const auto& sink : m_sinks) {
            const auto streams = sink->streams();
            all.insert(all.end(), streams.begin(), streams.end());
        }
        return all;
    }
    std::shared_ptr<Recording> stream(size_t index) const
    {
        const auto all = streams();
        return index < all.size() ? all[index] : std::make_shared<Recording>();
    }
    qint64 totalSamples() const
    {
        qint64 total = 0;
        for (const auto& recording : streams())
            total += recording->samples;
        return total;
    }
    size_t sinkCount() const { return m_sinks.size(); }
    // Sink `index` is not running: nothing it was given is heard any more.
    bool isStopped(size_t index) const
    {
        GstState state = GST_STATE_NULL;
        gst_element_get_state(m_appsinks.at(index).get(), &state, nullptr, 0);
        return state <= GST_STATE_READY;
    }

private:
    GstElement* makeSink()
    {
        const QByteArray description = "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=" +
                                       QByteArray::number(kSampleRate) + " ! appsink name=recorder sync=true";
        auto bin =
            fw::GstPtr<GstElement>::adopt(gst_parse_bin_from_description(description.constData(), TRUE, nullptr));
        auto sink = fw::GstPtr<GstElement>::adopt(gst_bin_get_by_name(GST_BIN(bin.get()), "recorder"));
        auto record = std::make_shared<RecordingSink>();
        m_sinks.push_back(record);

        using Owned = std::shared_ptr<RecordingSink>;
        const auto release = [](gpointer data) { delete static_cast<Owned*>(data); };
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = [](GstAppSink* appsink, gpointer data) {
            const auto sample = fw::GstPtr<GstSample>::adopt(gst_app_sink_pull_sample(appsink));
            (*static_cast<Owned*>(data))->current()->samples +=
                static_cast<qint64>(gst_buffer_get_size(gst_sample_get_buffer(sample.get()))) / 2;
            return GST_FLOW_OK;
        };
        callbacks.eos = [](GstAppSink*, gpointer data) { (*static_cast<Owned*>(data))->current()->ended = true; };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, new Owned(record), release);

        // Every file played through the sink begins with a stream-start event.
        const auto pad = fw::GstPtr<GstPad>::adopt(gst_element_get_static_pad(sink.get(), "sink"));
        gst_pad_add_probe(
            pad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
            [](GstPad*, GstPadProbeInfo* info, gpointer data) {
                if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_STREAM_START)
                    (*static_cast<Owned*>(data))->startStream();
                return GST_PAD_PROBE_OK;
            },
            new Owned(record), release);
        m_appsinks.push_back(std::move(sink));
        return bin.release(); // the recorder keeps its own reference to the appsink, the player takes the bin
    }

    std::vector<std::shared_ptr<RecordingSink>> m_sinks;
    std::vector<fw::GstPtr<GstElement>> m_appsinks;
};

// A mono 16-bit PCM WAV file of a 440 Hz tone.
void writeWav(const QString& path, int samples)
{
    std::vector<qint16> tone(samples);
    for (int i = 0; i < samples; ++i)
        tone[i] = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / kSampleRate));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(artgen::monoWav(tone, kSampleRate));
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QString openError(fw::MediaPlayer& player)
{
    try {
        player.open();
    } catch (const fw::Error& error) {
        return error.message();
    }
    return {};
}

// Makes at `path` a sound file of one of the kinds that must never stall or be played: "fifo" (no
// writer: opening it waits for ever), "zero link" (a link to an endless device), "sparse huge" (a
// file of 1 GiB that takes no disk), "one byte too large", "folder", "cut-off header" (a WAV cut
// inside its header).
void makeBadFile(const QString& kind, const QString& path, const QString& wav)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(native.constData(), 0644), 0);
    } else if (kind == "zero link") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == "sparse huge" || kind == "one byte too large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kind == "sparse huge" ? qint64(1) << 30 : fw::kMaxSoundFileBytes + 1));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "cut-off header") {
        QFile whole(wav);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        writeFile(path, whole.read(30));
    } else {
        QFAIL("unknown kind of file");
    }
}

// Counts the GStreamer objects alive, through GStreamer's tracing hooks, which see every object
// made and every object finalised, on any thread.
class LiveObjects
{
public:
    static void install()
    {
        static const bool installed = [] {
            fw::ensureGstreamer();
            const GType type = g_type_register_static_simple(GST_TYPE_TRACER, "FbLiveObjects", sizeof(GstTracerClass),
                                                             nullptr, sizeof(GstTracer), nullptr, GTypeFlags(0));
            // Lives as long as the process, as the tracers GStreamer makes itself do.
            auto* tracer = static_cast<GstTracer*>(g_object_new(type, nullptr));
            gst_tracing_register_hook(tracer, "object-created", G_CALLBACK(created));
            gst_tracing_register_hook(tracer, "object-destroyed", G_CALLBACK(destroyed));
            return true;
        }();
        Q_UNUSED(installed);
    }
    // Relative to an arbitrary start: only differences mean something.
    static int count() { return s_live; }

private:
    static void created(GstTracer*, GstClockTime, GstObject*) { ++s_live; }
    static void destroyed(GstTracer*, GstClockTime, GstObject*) { --s_live; }
    static inline std::atomic<int> s_live{0};
};

} // namespace

class TestCues : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openErrors_data();
    void openErrors();
    void openClosesPreviousFile_data();
    void openClosesPreviousFile();
    void playReturnsAtOnceAndPlaysToTheEnd();
    void withoutSoundCardOpenAndPlayAreNoError();

    void unplayableCuesAreSilent_data();
    void unplayableCuesAreSilent();
    void cutOffSamplesPlayWhatIsThere();
    void secondCueReplacesFirst_data();
    void secondCueReplacesFirst();
    void soundsNeverWait_data();
    void soundsNeverWait();
    void manyPlaysReuseOnePipeline_data();
    void manyPlaysReuseOnePipeline();

private:
    QString soundDir() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/sound/"); }

    std::unique_ptr<AudioRecorder> m_recorder;
};

// Every test starts with a fresh sound folder: one second of tone, a quarter of one, a fiftieth of
// one, a text file, an empty file, and a WAV whose header promises one second but that holds a
// quarter.
constexpr qint64 kLongSamples = kSampleRate;
constexpr qint64 kShortSamples = kSampleRate / 4;
constexpr qint64 kTinySamples = kSampleRate / 50;

void TestCues::init()
{
    QDir(soundDir()).removeRecursively();
    QVERIFY(QDir().mkpath(soundDir()));
    writeWav(soundDir() + "long.wav", int(kLongSamples));
    writeWav(soundDir() + "short.wav", int(kShortSamples));
    writeWav(soundDir() + "tiny.wav", int(kTinySamples));
    writeFile(soundDir() + "text.wav", "This is a note, not a sound. It is long enough to be typefound.\n");
    writeFile(soundDir() + "empty.wav", {});
    QFile long_(soundDir() + "long.wav");
    QVERIFY(long_.open(QIODevice::ReadOnly));
    writeFile(soundDir() + "cut.wav", long_.read(44 + 2 * kShortSamples));
    m_recorder = std::make_unique<AudioRecorder>();
}

void TestCues::cleanup()
{
    m_recorder.reset(); // stops the cue of this test with its pipeline
    QDir(soundDir()).removeRecursively();
}

void TestCues::openErrors_data()
{
    // `bad` names a file of makeBadFile; `%1` in the message stands for the file's path, and `|`
    // separates texts that are all right.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "missing.wav" << QString() << "Resource not found.";
    QTest::newRow("not audio") << "text.wav" << QString() << "Could not determine type of stream.";
    QTest::newRow("empty file") << "empty.wav" << QString() << "Stream contains no data.";
    QTest::newRow("FIFO") << "bad.wav"
                          << "fifo"
                          << "Cannot open file \"%1\". It is not a regular file";
    QTest::newRow("link to /dev/zero") << "bad.wav"
                                       << "zero link"
                                       << "Cannot open file \"%1\". It is not a regular file";
    QTest::newRow("sparse huge file") << "bad.wav"
                                      << "sparse huge"
                                      << "Cannot open file \"%1\". File too large";
    QTest::newRow("one byte too large") << "bad.wav"
                                        << "one byte too large"
                                        << "Cannot open file \"%1\". File too large";
    QTest::newRow("folder") << "bad.wav"
                            << "folder"
                            << "Cannot open file \"%1\". Is a directory";
    // Which of wavparse's errors comes first depends on how the threads run: either will do.
    QTest::newRow("cut-off header") << "bad.wav"
                                    << "cut-off header"
                                    << "The stream is of a different type than handled by this element.|"
                                       "GStreamer encountered a general stream error.";
}

void TestCues::openErrors()
{
    QFETCH(QString, file);
    QFETCH(QString, bad);
    QFETCH(QString, message);
    const QString path = soundDir() + file;
    if (!bad.isEmpty())
        makeBadFile(bad, path, soundDir() + "long.wav");
    fw::MediaPlayer player(m_recorder->sinkFactory());
    // Twice: a failed open leaves the player ready for the next.
    for (int round = 0; round < 2; ++round) {
        player.setFileName(path);
        const QString error = openError(player);
        const QStringList expected = (message.contains("%1") ? message.arg(path) : message).split(u'|');
        QVERIFY2(expected.contains(error), qPrintable(error));
        QVERIFY(!player.isOpen());
        QCOMPARE(player.fileName(), path);
        player.play(); // nothing open: nothing happens
        player.setFileName(soundDir() + "tiny.wav");
        QCOMPARE(openError(player), QString());
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->stream(size_t(round))->ended, 5000);
    }
    QCOMPARE(m_recorder->totalSamples(), 2 * kTinySamples);
}

void TestCues::openClosesPreviousFile_data()
{
    QTest::addColumn<QString>("nextFile");
    QTest::addColumn<QString>("message");
    QTest::newRow("next file plays") << "short.wav" << QString();
    QTest::newRow("next file fails") << "missing.wav"
                                     << "Resource not found.";
}

void TestCues::openClosesPreviousFile()
{
    QFETCH(QString, nextFile);
    QFETCH(QString, message);
    fw::MediaPlayer player(m_recorder->sinkFactory());
    player.setFileName(soundDir() + "long.wav");
    player.open();
    player.play();
    QTRY_VERIFY(m_recorder->stream(0)->samples > 0);

    player.setFileName(soundDir() + nextFile);
    QCOMPARE(openError(player), message);
    const auto first = m_recorder->stream(0);
    const qint64 heard = first->samples;
    QCOMPARE(player.isOpen(), message.isNull());
    if (message.isNull()) {
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->stream(1)->ended, 5000);
        QCOMPARE(m_recorder->stream(1)->samples.load(), kShortSamples);
    } else {
        QVERIFY(m_recorder->isStopped(0));
    }
    QCOMPARE(first->samples.load(), heard); // nothing more of the first file after the open
    QVERIFY(!first->ended);
    QVERIFY(first->samples < kLongSamples);
}

void TestCues::playReturnsAtOnceAndPlaysToTheEnd()
{
    fw::MediaPlayer player(m_recorder->sinkFactory());
    player.setFileName(soundDir() + "long.wav");
    player.open();
    player.play();
    const auto recording = m_recorder->stream(0);
    QVERIFY(!recording->ended);
    QTRY_VERIFY_WITH_TIMEOUT(recording->ended, 5000);
    QCOMPARE(recording->samples.load(), kLongSamples);
}

void TestCues::withoutSoundCardOpenAndPlayAreNoError()
{
    // The default sink: on a machine without a sound card it plays silently into a fake sink, in
    // real time, to the end.
    m_recorder.reset();
    fw::MediaPlayer player;
    player.setFileName(soundDir() + "short.wav");
    player.open();
    QVERIFY(player.isOpen());
    player.play();
    player.close();
    QVERIFY(!player.isOpen());

    QVERIFY(sndPlaySoundA(soundDir() + "short.wav", SND_ASYNC));
    QVERIFY(isSoundPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!isSoundPlaying(), 5000);
}

void TestCues::unplayableCuesAreSilent_data()
{
    // `refused`: sndPlaySoundA turns the file down before anything is played; the others are found
    // out by the pipeline, on its own threads.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<bool>("soundFolder");
    QTest::addColumn<bool>("refused");
    QTest::newRow("no sound folder") << "long.wav" << QString() << false << true;
    QTest::newRow("missing file") << "missing.wav" << QString() << true << true;
    QTest::newRow("not audio") << "text.wav" << QString() << true << false;
    QTest::newRow("empty file") << "empty.wav" << QString() << true << false;
    QTest::newRow("FIFO") << "bad.wav"
                          << "fifo" << true << true;
    QTest::newRow("link to /dev/zero") << "bad.wav"
                                       << "zero link" << true << true;
    QTest::newRow("sparse huge file") << "bad.wav"
                                      << "sparse huge" << true << true;
    QTest::newRow("one byte too large") << "bad.wav"
                                        << "one byte too large" << true << true;
    QTest::newRow("folder") << "bad.wav"
                            << "folder" << true << true;
    QTest::newRow("cut-off header") << "bad.wav"
                                    << "cut-off header" << true << false;
}

void TestCues::unplayableCuesAreSilent()
{
    QFETCH(QString, name);
    QFETCH(QString, bad);
    QFETCH(bool, soundFolder);
    QFETCH(bool, refused);
    if (!bad.isEmpty())
        makeBadFile(bad, soundDir() + name, soundDir() + "long.wav");
    // A cue is playing: the bad one stops it all the same.
    PlayCue("long.wav");
    QTRY_VERIFY(m_recorder->stream(0)->samples > 0);
    if (!soundFolder)
        QVERIFY(QDir(soundDir()).removeRecursively());

    QCOMPARE(PlayCue(name), ProgramFolder() + "sound/" + name);
    if (refused)
        QVERIFY(!isSoundPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!isSoundPlaying(), 5000);
    QCOMPARE(m_recorder->streams().size(), size_t(1)); // the bad one reached no sink
    QVERIFY(!m_recorder->stream(0)->ended);

    // And the next cue plays as if nothing had happened.
    if (!soundFolder) {
        QVERIFY(QDir().mkpath(soundDir()));
        writeWav(soundDir() + "tiny.wav", int(kTinySamples));
    }
    QVERIFY(sndPlaySoundA(soundDir() + "tiny.wav", SND_ASYNC));
    QTRY_VERIFY_WITH_TIMEOUT(!isSoundPlaying(), 5000);
    const auto streams = m_recorder->streams();
    QVERIFY(streams.size() >= 1);
    QVERIFY(streams.back()->ended);
    QCOMPARE(streams.back()->samples.load(), kTinySamples);
}

void TestCues::cutOffSamplesPlayWhatIsThere()
{
    // The header promises a second; the file holds a quarter of one, which is heard, and then the
    // cue ends as if the file were whole.
    QVERIFY(sndPlaySoundA(soundDir() + "cut.wav", SND_ASYNC));
    QTRY_VERIFY_WITH_TIMEOUT(!isSoundPlaying(), 5000);
    QCOMPARE(m_recorder->stream(0)->samples.load(), kShortSamples);

    fw::MediaPlayer player(m_recorder->sinkFactory());
    player.setFileName(soundDir() + "cut.wav");
    QCOMPARE(openError(player), QString());
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->stream(1)->ended, 5000);
    QCOMPARE(m_recorder->stream(1)->samples.load(), kShortSamples);
}

void TestCues::secondCueReplacesFirst_data()
{
    // `streams`: how many streams may reach the sink. Cut at once, the first cue may be stopped
    // before its first sample and so never reach it; the second always does.
    QTest::addColumn<bool>("waitUntilHeard");
    QTest::addColumn<QList<int>>("streams");
    QTest::newRow("at once") << false << QList<int>{1, 2};
    QTest::newRow("while the first is heard") << true << QList<int>{2};
}

void TestCues::secondCueReplacesFirst()
{
    QFETCH(bool, waitUntilHeard);
    QFETCH(QList<int>, streams);
    PlayCue("long.wav");
    if (waitUntilHeard)
        QTRY_VERIFY(m_recorder->stream(0)->samples > 0);
    PlayCue("short.wav");
    QTRY_VERIFY_WITH_TIMEOUT(!isSoundPlaying(), 5000);

    const auto heard = m_recorder->streams();
    QVERIFY2(streams.contains(int(heard.size())), qPrintable(QStringLiteral("%1 streams heard").arg(heard.size())));
    QVERIFY(heard.back()->ended);
    QCOMPARE(heard.back()->samples.load(), kShortSamples);
    if (heard.size() == 2) {
        QVERIFY(!heard.front()->ended);
        QVERIFY(heard.front()->samples < kLongSamples);
    }
}

void TestCues::soundsNeverWait_data()
{
    QTest::addColumn<unsigned>("flags");
    QTest::newRow("as the cues ask: SND_ASYNC | SND_NODEFAULT") << (SND_ASYNC | SND_NODEFAULT);
    QTest::newRow("without SND_ASYNC") << SND_NODEFAULT;
}

void TestCues::soundsNeverWait()
{
    QFETCH(unsigned, flags);
    QVERIFY(sndPlaySoundA(soundDir() + "short.wav", flags));
    // Only this thread can see the end of a sound, by its bus: a call that waited for the end would
    // return with the sound over.
    QVERIFY(isSoundPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!isSoundPlaying(), 5000);
    QVERIFY(m_recorder->stream(0)->ended);
    QCOMPARE(m_recorder->stream(0)->samples.load(), kShortSamples);
}

void TestCues::manyPlaysReuseOnePipeline_data()
{
    // `wait`: each play is heard to its end (or its error) before the next; otherwise the next cuts
    // it short.
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("wait");
    QTest::newRow("cues heard to the end") << "cue"
                                           << "tiny.wav" << true;
    QTest::newRow("cues cut short") << "cue"
                                    << "long.wav" << false;
    QTest::newRow("cues that are no sound") << "cue"
                                            << "text.wav" << true;
    QTest::newRow("media player opens") << "media player"
                                        << "tiny.wav" << true;
}

void TestCues::manyPlaysReuseOnePipeline()
{
    QFETCH(QString, player);
    QFETCH(QString, file);
    QFETCH(bool, wait);
    LiveObjects::install();
    {
        // The count sees an element and its pad come and go (the first one loads its plugin for good).
        fw::GstPtr<GstElement>::adopt(gst_element_factory_make("fakesink", nullptr)).reset();
        const int before = LiveObjects::count();
        auto element = fw::GstPtr<GstElement>::adopt(gst_element_factory_make("fakesink", nullptr));
        QVERIFY(LiveObjects::count() > before);
        element.reset();
        QCOMPARE(LiveObjects::count(), before);
    }
    fw::MediaPlayer media(m_recorder->sinkFactory());
    const auto playOnce = [&] {
        if (player == "cue") {
            sndPlaySoundA(soundDir() + file, SND_ASYNC);
            if (wait)
                QTRY_VERIFY_WITH_TIMEOUT(!isSoundPlaying(), 5000);
        } else {
            const size_t heard = m_recorder->streams().size();
            media.setFileName(soundDir() + file);
            media.open();
            media.play();
            QTRY_VERIFY_WITH_TIMEOUT(m_recorder->streams().size() > heard && m_recorder->streams().back()->ended, 5000);
        }
    };
    // Counts are compared in one state: after a file heard to its end. (A file stopped before it
    // was ready leaves its source in the pipeline until the next file replaces it.)
    const auto settle = [&] {
        if (player == "cue") {
            sndPlaySoundA(soundDir() + "tiny.wav", SND_ASYNC);
            QTRY_VERIFY_WITH_TIMEOUT(!isSoundPlaying(), 5000);
        } else {
            const size_t heard = m_recorder->streams().size();
            media.setFileName(soundDir() + "tiny.wav");
            media.open();
            media.play();
            QTRY_VERIFY_WITH_TIMEOUT(m_recorder->streams().size() > heard && m_recorder->streams().back()->ended, 5000);
            media.close();
        }
    };
    // The first plays build what every later one reuses.
    for (int i = 0; i < 5; ++i)
        playOnce();
    settle();
    const int live = LiveObjects::count();
    for (int i = 0; i < 50; ++i)
        playOnce();
    settle();
    QCOMPARE(m_recorder->sinkCount(), size_t(1)); // one pipeline built, and kept for every play
    // Some objects go a moment later, on the streaming thread that held them last; a few are made
    // once, on a path that the first plays did not take (the first type-finding error, say). An
    // object kept per play would add 50.
    constexpr int kMadeOnce = 10;
    QTRY_VERIFY_WITH_TIMEOUT(LiveObjects::count() <= live + kMadeOnce, 5000);
}

QTEST_MAIN(TestCues)
#include "tst_cues.moc"
