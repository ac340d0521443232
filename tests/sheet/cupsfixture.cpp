/*
 * Builds the text of PPD files and runs a child cupsd for tests that print to PDF files. start()
 * must have returned true before the queue and job calls are of use: it lays out the folder,
 * writes the configuration, waits for an answer on the socket and only then points libcups and
 * child processes at it. addQueue() works through the lpadmin tool, while the job calls ask over
 * IPP and filter the list that jobs() returns. When start() or addQueue() returns false, the cause
 * is in m_reason.
 */
#include "cupsfixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <cups/cups.h>

#include <iterator>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace fixture {

namespace {

// findExecutable() looks only in the folders it is given and not in PATH, so both tools have to be
// in one of these.
const QStringList kAdminFolders = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};

// Two decimals and a point in any locale, as PPD and PostScript need: 595 becomes "595.00".
QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 2);
}

// A write that takes fewer bytes than given counts as failed. The file is closed on return, so a
// program started next can read it.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

QByteArray pdfPrinterPpd(bool customSizes, const QList<PpdPaper>& extraPapers, double marginPt)
{
    // A4 has to stay in this list, because the default lines below name it outright.
    QList<PpdPaper> papers = {{"A4", "A4", 595, 842}, {"Letter", "Letter", 612, 792}};
    papers << extraPapers;
    // cupsFilter2 gives the source type, the type the device takes, the cost and the program; "-"
    // stands for no program.
    QByteArray ppd = "*PPD-Adobe: \"4.3\"\n"
                     "*FormatVersion: \"4.3\"\n"
                     "*FileVersion: \"1.0\"\n"
                     "*LanguageVersion: English\n"
                     "*LanguageEncoding: ISOLatin1\n"
                     "*PCFileName: \"TESTPDF.PPD\"\n"
                     "*Manufacturer: \"Test\"\n"
                     "*Product: \"(PDF file printer)\"\n"
                     "*ModelName: \"PDF file printer\"\n"
                     "*ShortNickName: \"PDF file printer\"\n"
                     "*NickName: \"PDF file printer\"\n"
                     "*PSVersion: \"(3010.000) 0\"\n"
                     "*LanguageLevel: \"3\"\n"
                     "*ColorDevice: True\n"
                     "*DefaultColorSpace: RGB\n"
                     "*FileSystem: False\n"
                     "*Throughput: \"1\"\n"
                     "*LandscapeOrientation: Plus90\n"
                     "*TTRasterizer: Type42\n"
                     "*cupsVersion: 2.4\n"
                     "*cupsModelNumber: 0\n"
                     "*cupsManualCopies: True\n"
                     "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n";
    const QByteArray m = number(marginPt);
    // CUPS pushes the five parameters in their numbered order. The three pops drop the orientation
    // and the offsets, which leaves width and height; after "<<", "/PageSize" and "[" are pushed,
    // "5 -2 roll" brings those two numbers to the top, inside the bracket. The limits of 1000 and
    // 1400 points stand both in MaxMedia and in the parameter ranges and have to change together.
    if (customSizes) {
        ppd += "*HWMargins: " + m + " " + m + " " + m + " " + m +
               "\n"
               "*VariablePaperSize: True\n"
               "*MaxMediaWidth: \"1000\"\n"
               "*MaxMediaHeight: \"1400\"\n"
               "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice\"\n"
               "*ParamCustomPageSize Width: 1 points 36 1000\n"
               "*ParamCustomPageSize Height: 2 points 36 1400\n"
               "*ParamCustomPageSize WidthOffset: 3 points 0 0\n"
               "*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
               "*ParamCustomPageSize Orientation: 5 int 0 3\n";
    }
    // PageSize and PageRegion must offer the same papers, so one loop writes both.
    for (const char* option : {"PageSize", "PageRegion"}) {
        ppd += QByteArray("*OpenUI *") + option + ": PickOne\n*OrderDependency: 10 AnySetup *" + option + "\n*Default" +
               option + ": A4\n";
        for (const PpdPaper& paper : papers) {
            ppd += QByteArray("*") + option + " " + paper.key + "/" + paper.text + ": \"<</PageSize[" +
                   number(paper.widthPt) + " " + number(paper.heightPt) + "]/ImagingBBox null>>setpagedevice\"\n";
        }
        ppd += QByteArray("*CloseUI: *") + option + "\n";
    }
    ppd += "*DefaultImageableArea: A4\n*DefaultPaperDimension: A4\n";
    // An imageable area is given by its lower left and upper right corners, measured from the
    // paper's lower left. With a margin of 12, A4 gets "12.00 12.00 583.00 830.00".
    for (const PpdPaper& paper : papers) {
        ppd += "*ImageableArea " + paper.key + "/" + paper.text + ": \"" + m + " " + m + " " +
               number(paper.widthPt - marginPt) + " " + number(paper.heightPt - marginPt) + "\"\n";
        ppd += "*PaperDimension " + paper.key + "/" + paper.text + ": \"" + number(paper.widthPt) + " " +
               number(paper.heightPt) + "\"\n";
    }
    return ppd;
}

// The scheduler's socket lives in its folder, and a socket's path is short: a long TMPDIR is
// passed by for /tmp.
CupsScheduler::CupsScheduler()
    : m_dir((QDir::tempPath().size() < 60 ? QDir::tempPath() : QStringLiteral("/tmp")) +
            QStringLiteral("/tst_cups-XXXXXX"))
{
    // Error output joins standard output, so that the single readAll() in start() yields both.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
}

// Asks the scheduler to end, and kills it if it is still there after 30 seconds. The members go
// after this body, m_cupsd before m_dir, so the folder is removed only once the process has been
// dealt with.
CupsScheduler::~CupsScheduler()
{
    // Only the scheduler this fixture started, through its own process handle.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(30000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(30000);
        }
    }
}

// Stops at the first step that fails and leaves the cause in m_reason. The environment is changed
// only at the very end, so a failed start leaves CUPS_SERVER as it was.
bool CupsScheduler::start()
{
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), kAdminFolders);
    // lpadmin is looked for here too, although only addQueue() runs it: a missing client then
    // shows before any scheduler is started.
    if (cupsd.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("lpadmin"), kAdminFolders).isEmpty()) {
        m_reason = QStringLiteral("no CUPS scheduler here (the cups-daemon and cups-client packages are missing)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder for the scheduler");
        return false;
    }
    // The scheduler runs its filters as another user when started as root: they must reach the spool.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QDir dir(m_dir.path());
    // These must cover the folders named in the paths below, and "out", where outputPath() puts
    // the queues' files.
    for (const char* folder : {"conf", "spool", "cache", "state", "tmp", "log", "out"})
        dir.mkdir(QLatin1String(folder));
    m_socket = dir.filePath(QStringLiteral("cups.sock"));
    // Counted in bytes, with one kept for the closing zero, so 107 pass and 108 do not. The
    // constructor's limit counts characters: 59 characters of three bytes each would pass there
    // and take 177 bytes here.
    if (m_socket.toLocal8Bit().size() >= 108) { // the room in sun_path
        m_reason = QStringLiteral("the temporary folder's path is too long for a socket: ") + m_socket;
        return false;
    }

    // Every file the scheduler writes stays in its folder, the printcap included.
    QByteArray files = "FileDevice Yes\n";
    // Relative to the folder and made absolute in the loop. logTail() reads log/error_log, so that
    // path has to match.
    const std::pair<const char*, const char*> paths[] = {
        {"ServerRoot", "conf"},
        {"RequestRoot", "spool"},
        {"CacheDir", "cache"},
        {"StateDir", "state"},
        {"TempDir", "tmp"},
        {"Printcap", "state/printcap"},
        {"AccessLog", "log/access_log"},
        {"ErrorLog", "log/error_log"},
        {"PageLog", "log/page_log"},
    };
    for (const auto& [directive, path] : paths)
        files += QByteArray(directive) + " " + dir.filePath(QLatin1String(path)).toLocal8Bit() + "\n";
    if (geteuid() != 0) {
        // Unprivileged, the scheduler and its filters run as this user and group.
        const passwd* user = getpwuid(geteuid());
        const group* grp = getgrgid(getegid());
        // An id without an entry in the user or group database, as happens in containers, gives a
        // null pointer; the three lines are then left out.
        if (user && grp) {
            files += QByteArray("User ") + user->pw_name + "\nGroup " + grp->gr_name + "\nSystemGroup " + grp->gr_name +
                     "\n";
        }
    }
    // The policy asks for no authentication, so lpadmin runs without a password prompt.
    // PreserveJobHistory keeps ended jobs listed; without it waitForJob() could miss a job that
    // ended between two queries.
    const QByteArray conf = "Listen " + m_socket.toLocal8Bit() + "\n" +
                            "LogLevel info\n"
                            "Browsing No\n"
                            "WebInterface No\n"
                            "DefaultAuthType None\n"
                            "PreserveJobHistory Yes\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    const QString confPath = dir.filePath(QStringLiteral("conf/cupsd.conf"));
    const QString filesPath = dir.filePath(QStringLiteral("conf/cups-files.conf"));
    if (!writeFile(confPath, conf) || !writeFile(filesPath, files)) {
        m_reason = QStringLiteral("cannot write the scheduler's configuration");
        return false;
    }

    // With -f cupsd stays in the foreground. Otherwise it would fork, and m_cupsd would follow a
    // parent that exits at once.
    m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), confPath, QStringLiteral("-s"), filesPath});
    if (!m_cupsd.waitForStarted(30000)) {
        m_reason = QStringLiteral("cupsd does not start: ") + m_cupsd.errorString();
        return false;
    }
    // Ready once it answers on its socket; it leaves at once when its configuration is refused.
    const QByteArray socket = m_socket.toLocal8Bit();
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    for (;;) {
        // Each try may take up to 1000 ms. The connection is closed again at once, as it only
        // shows that the socket answers.
        if (http_t* http =
                httpConnect2(socket.constData(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr)) {
            httpClose(http);
            break;
        }
        if (m_cupsd.state() == QProcess::NotRunning || deadline.hasExpired()) {
            // The three texts go in with one arg() call, so a percent sign in the output or the
            // log is not taken for a placeholder.
            m_reason = QStringLiteral("cupsd did not come up (%1): %2 %3")
                           .arg(geteuid() == 0 ? QStringLiteral("as root") : QStringLiteral("unprivileged"),
                                QString::fromLocal8Bit(m_cupsd.readAll()), logTail());
            return false;
        }
        // Serves as the pause between tries and also lets QProcess notice an exit, since no event
        // loop runs here.
        m_cupsd.waitForFinished(50);
    }
    // The variable reaches child processes such as lpadmin, cupsSetServer() the libcups in this
    // process. PRINTER and LPDEST would take precedence over the default queue set by addQueue().
    qputenv("CUPS_SERVER", socket);
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    cupsSetServer(socket.constData());
    return true;
}

bool CupsScheduler::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStandardPaths::findExecutable(program, kAdminFolders), arguments);
    // The exit code means something only after a normal exit, so the status is checked first. A
    // program still running after 60 seconds counts as failed.
    const bool done =
        process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!done)
        m_reason = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()) + logTail();
    return done;
}

// The name becomes part of file names and of the printer's URI, so it must be a plain word without
// slashes.
bool CupsScheduler::addQueue(const QString& name, const QByteArray& ppd, bool makeDefault)
{
    const QString ppdPath = QDir(m_dir.path()).filePath(name + QStringLiteral(".ppd"));
    if (!writeFile(ppdPath, ppd)) {
        m_reason = QStringLiteral("cannot write ") + ppdPath;
        return false;
    }
    // The path is absolute, so the URI begins with three slashes. cupsd accepts such a device
    // because of "FileDevice Yes" in its files configuration. In the call below -E has to follow
    // -p: there it enables the queue, in front it would ask for encryption.
    const QString device = QStringLiteral("file://") + outputPath(name);
    if (!run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), device,
                                         QStringLiteral("-P"), ppdPath}))
        return false;
    return !makeDefault || run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
}

QString CupsScheduler::outputPath(const QString& queue) const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("out/") + queue + QStringLiteral(".pdf"));
}

// Returns an empty list both when the queue has no jobs and when no response comes.
QList<PrintedJob> CupsScheduler::jobs(const QString& queue) const
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    const QByteArray uri = "ipp://localhost/printers/" + queue.toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    // The owner's name: the job's name is shown to its owner only.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // By default only jobs that have not ended are listed, which would hide the very ones
    // waitForJob() looks for.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    static const char* const wanted[] = {"job-id", "job-name", "job-state", "media", "print-scaling"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(wanted), nullptr,
                  wanted);
    // cupsDoRequest() frees the request, even on failure; the response belongs to this method and
    // is deleted below.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QList<PrintedJob> list;
    if (!response)
        return list;
    PrintedJob job;
    // The response is one flat run of attributes, with a nameless separator between two jobs. A
    // job is gathered field by field and stored when the separator comes.
    for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute; attribute = ippNextAttribute(response)) {
        const char* name = ippGetName(attribute);
        // The operation attributes at the front land here too, but with an id of 0 they add
        // nothing. The reset keeps one job's values out of the next.
        if (ippGetGroupTag(attribute) != IPP_TAG_JOB || !name) {
            if (job.id)
                list << job;
            job = {};
            continue;
        }
        const QByteArray key(name);
        if (key == "job-id")
            job.id = ippGetInteger(attribute, 0);
        else if (key == "job-state")
            job.state = ippGetInteger(attribute, 0);
        else if (key == "job-name")
            job.name = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        else if (key == "media")
            job.media = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        else if (key == "print-scaling")
            job.scaling = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
    }
    // No separator follows the last job, so it is stored here.
    if (job.id)
        list << job;
    ippDelete(response);
    return list;
}

int CupsScheduler::lastJobId(const QString& queue) const
{
    // Takes the highest id, so the order of the response does not matter. Read before printing, it
    // serves as `afterId` for waitForJob().
    int last = 0;
    for (const PrintedJob& job : jobs(queue))
        last = std::max(last, job.id);
    return last;
}

// Cancelled, aborted and completed (7, 8 and 9) all count as ended, so the caller still has to
// compare the state with kCompleted. A stopped job (6) is waited for further. The queue is asked
// at least once, even with a cap of zero.
std::optional<PrintedJob> CupsScheduler::waitForJob(const QString& queue, int afterId, std::chrono::seconds cap) const
{
    const QDeadlineTimer deadline(cap);
    do {
        for (const PrintedJob& job : jobs(queue)) {
            if (job.id > afterId && job.state >= IPP_JSTATE_CANCELED)
                return job;
        }
        QTest::qWait(20);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

QString CupsScheduler::logTail() const
{
    QFile log(QDir(m_dir.path()).filePath(QStringLiteral("log/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = log.readAll();
    // Counted in bytes, so the text may begin in the middle of a line.
    return QString::fromLocal8Bit(text.right(4000));
}

} // namespace fixture
