// The media player and the sound cues, heard through a recording audio sink.
#include "art/gen/wav.h"
#include "shell/cue.h"
#include "shell/framework/error.h"
#include "shell/framework/gstaudiosink.h"
#include "shell/framework/mediaplayer.h"
#include "shell/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <gst/app/gstappsink.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kSampleRate = 8000;

// What one playback delivered to its sink, written by GStreamer's streaming thread.
struct Recording
{
    std::atomic<qint64> samples{0};
    std::atomic<bool> ended{false};    // the end of the stream reached the sink
    std::atomic<bool> released{false}; // the sink has been destroyed
};

// Installs a sink factory whose sinks play in real time (sync) and count the samples they are given,
// one Recording per playback, in the order the playbacks were made.
class AudioRecorder
{
public:
    AudioRecorder()
    {
        fw::setAudioSinkFactory([this] { return makeSink(); });
    }
    ~AudioRecorder() { fw::setAudioSinkFactory(nullptr); }

    std::vector<std::shared_ptr<Recording>> recordings;

    qint64 totalSamples() const
    {
        qint64 total = 0;
        for (const auto& recording : recordings)
            total += recording->samples;
        return total;
    }

private:
    GstElement* makeSink()
    {
        const QByteArray description = "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=" +
                                       QByteArray::number(kSampleRate) + " ! appsink name=recorder sync=true";
        GstElement* bin = gst_parse_bin_from_description(description.constData(), TRUE, nullptr);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "recorder");
        auto recording = std::make_shared<Recording>();
        recordings.push_back(recording);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = [](GstAppSink* appsink, gpointer data) {
            GstSample* sample = gst_app_sink_pull_sample(appsink);
            (*static_cast<std::shared_ptr<Recording>*>(data))->samples +=
                static_cast<qint64>(gst_buffer_get_size(gst_sample_get_buffer(sample))) / 2;
            gst_sample_unref(sample);
            return GST_FLOW_OK;
        };
        callbacks.eos = [](GstAppSink*, gpointer data) {
            (*static_cast<std::shared_ptr<Recording>*>(data))->ended = true;
        };
        // The sink owns its copy of the pointer; dropping it at finalisation marks the sink released.
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<Recording>(recording),
                                   [](gpointer data) {
                                       auto* owned = static_cast<std::shared_ptr<Recording>*>(data);
                                       (*owned)->released = true;
                                       delete owned;
                                   });
        gst_object_unref(sink);
        return bin;
    }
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
    void secondCueReplacesFirst_data();
    void secondCueReplacesFirst();
    void synchronousSoundEndsBeforeReturn();

private:
    QString soundDir() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/sound/"); }

    std::unique_ptr<AudioRecorder> m_recorder;
};

// Every test starts with a fresh sound folder: one second of tone, a quarter of one, a text file and
// an empty file.
constexpr qint64 kLongSamples = kSampleRate;
constexpr qint64 kShortSamples = kSampleRate / 4;

void TestCues::init()
{
    QDir(soundDir()).removeRecursively();
    QVERIFY(QDir().mkpath(soundDir()));
    writeWav(soundDir() + "long.wav", int(kLongSamples));
    writeWav(soundDir() + "short.wav", int(kShortSamples));
    writeFile(soundDir() + "text.wav", "This is a note, not a sound. It is long enough to be typefound.\n");
    writeFile(soundDir() + "empty.wav", {});
    m_recorder = std::make_unique<AudioRecorder>();
}

void TestCues::cleanup()
{
    sndPlaySoundA(QString(), SND_ASYNC); // stop the cue of this test before its recorder goes
    m_recorder.reset();
    QDir(soundDir()).removeRecursively();
}

void TestCues::openErrors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "missing.wav"
                                  << "Resource not found.";
    QTest::newRow("not audio") << "text.wav"
                               << "Could not determine type of stream.";
    QTest::newRow("empty file") << "empty.wav"
                                << "Stream contains no data.";
}

void TestCues::openErrors()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    fw::MediaPlayer player;
    player.setFileName(soundDir() + file);
    QCOMPARE(openError(player), message);
    QVERIFY(!player.isOpen());
    QCOMPARE(player.fileName(), soundDir() + file);
    player.play(); // nothing open: nothing happens
    QCOMPARE(m_recorder->totalSamples(), qint64(0));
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
    fw::MediaPlayer player;
    player.setFileName(soundDir() + "long.wav");
    player.open();
    player.play();
    QTRY_VERIFY(m_recorder->recordings.at(0)->samples > 0);

    player.setFileName(soundDir() + nextFile);
    QCOMPARE(openError(player), message);
    const auto& first = m_recorder->recordings.at(0);
    QVERIFY(first->released);
    QVERIFY(!first->ended);
    QVERIFY(first->samples < kLongSamples);
    QCOMPARE(player.isOpen(), message.isNull());
}

void TestCues::playReturnsAtOnceAndPlaysToTheEnd()
{
    fw::MediaPlayer player;
    player.setFileName(soundDir() + "long.wav");
    player.open();
    player.play();
    const auto& recording = m_recorder->recordings.at(0);
    QVERIFY(!recording->ended);
    QTRY_VERIFY_WITH_TIMEOUT(recording->ended, 5000);
    QCOMPARE(recording->samples.load(), kLongSamples);
}

void TestCues::withoutSoundCardOpenAndPlayAreNoError()
{
    // The default sink: on a machine without a sound card it plays silently into a fake sink.
    m_recorder.reset();
    fw::MediaPlayer player;
    player.setFileName(soundDir() + "short.wav");
    player.open();
    QVERIFY(player.isOpen());
    player.play();
    QTest::qWait(100);
    player.close();
    QVERIFY(!player.isOpen());
}

void TestCues::unplayableCuesAreSilent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("soundFolder");
    QTest::newRow("no sound folder") << "long.wav" << false;
    QTest::newRow("missing file") << "missing.wav" << true;
    QTest::newRow("not audio") << "text.wav" << true;
    QTest::newRow("empty file") << "empty.wav" << true;
}

void TestCues::unplayableCuesAreSilent()
{
    QFETCH(QString, name);
    QFETCH(bool, soundFolder);
    if (!soundFolder)
        QVERIFY(QDir(soundDir()).removeRecursively());
    QCOMPARE(PlayCue(name), ProgramFolder() + "sound/" + name);
    // Long enough for a file that could be read to be heard.
    QTest::qWait(300);
    QCOMPARE(m_recorder->totalSamples(), qint64(0));
}

void TestCues::secondCueReplacesFirst_data()
{
    QTest::addColumn<bool>("waitUntilHeard");
    QTest::newRow("at once") << false;
    QTest::newRow("while the first is heard") << true;
}

void TestCues::secondCueReplacesFirst()
{
    QFETCH(bool, waitUntilHeard);
    PlayCue("long.wav");
    if (waitUntilHeard)
        QTRY_VERIFY(m_recorder->recordings.at(0)->samples > 0);
    PlayCue("short.wav");

    QCOMPARE(m_recorder->recordings.size(), size_t(2));
    const auto& first = m_recorder->recordings.at(0);
    const auto& second = m_recorder->recordings.at(1);
    QVERIFY(first->released);
    QTRY_VERIFY_WITH_TIMEOUT(second->ended, 5000);
    QCOMPARE(second->samples.load(), kShortSamples);
    QVERIFY(!first->ended);
    QVERIFY(first->samples < kLongSamples);
}

void TestCues::synchronousSoundEndsBeforeReturn()
{
    QVERIFY(sndPlaySoundA(soundDir() + "short.wav", SND_NODEFAULT));
    const auto& recording = m_recorder->recordings.at(0);
    QVERIFY(recording->ended);
    QCOMPARE(recording->samples.load(), kShortSamples);
}

QTEST_MAIN(TestCues)
#include "tst_cues.moc"
