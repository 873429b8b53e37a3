/*
 * Sets up a small installation in a temporary folder, with two HTTPS loopback servers, a fake
 * clock and a recording driver and delegate, and runs a FeedUpdateFramework against them. The
 * constructor lays out version 1 and stores the feed address; serveFeed() or offer() publishes
 * releases, start() builds the framework, and checkAndWait() runs an interactive check. offer()
 * signs with the key whose public half environment() hands over, so a release offered by default
 * matches it. The functions at the end read the disk to show what an update left behind.
 */
#include "UpdateHarness.h"

#include "support/Eventually.h"
#include "support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>

#include <unistd.h>

namespace {

// Both servers share one certificate setup, so a refused move from one to the other is about the
// host and not about trust.
LoopbackHttpServer::Options httpsOn(const char* address) {
    return {QHostAddress(QString::fromLatin1(address)), TestCertificates::shared().serverConfiguration()};
}

// The permissions are set once the file exists, so the process's umask does not alter them.
void writeFile(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    file.close();
    file.setPermissions(permissions);
}

// Mode 0644, and 0755 for kRunnable. Neither lets the group or others write.
constexpr QFileDevice::Permissions kReadable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions kRunnable =
    kReadable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

}  // namespace

// m_defaults takes its path from m_home, and members are constructed in the order of their
// declaration, so m_home must stay declared before it.
UpdateHarness::UpdateHarness()
    : m_server(httpsOn("127.0.0.1")),
      m_otherHost(httpsOn("127.0.0.2")),
      m_defaults(m_home.filePath(QStringLiteral("config/defaults.json"))) {
    // Keeps a proxy configured on the machine from catching the loopback requests.
    m_network.setProxy(QNetworkProxy::NoProxy);
    // The running version: <root>/versions/1 with its program, and <root>/current leading to it.
    writeFile(program(), startRecordingScript(), kRunnable);
    writeFile(root() + QStringLiteral("/versions/1/share/quelvox/version"), "1\n", kReadable);
    // The target is relative to the link's own folder, so it leads to <root>/versions/1.
    QFile::link(QStringLiteral("versions/1"), root() + QStringLiteral("/current"));
    m_defaults.setString(FeedUpdateFramework::kFeedUrlKey, m_server.url(QStringLiteral("/appcast.xml")).toString());
}

UpdateHarness::~UpdateHarness() {
    // The framework was given pointers to the network, clock and driver members, so it goes before
    // any of them is destroyed.
    m_framework.reset();
    // A copy handed to another user in a test is the test's own to clean up.
    ::chown(QFile::encodeName(root()).constData(), ::geteuid(), ::getegid());
}

// Stands in for the program: run from versions/2/bin, it writes the variable's value, without a
// newline, to versions/2/started, where startedMarker() looks for it.
QByteArray UpdateHarness::startRecordingScript() {
    return "#!/bin/sh\nprintf '%s' \"$QUELVOX_RELAUNCHED_AFTER_PID\" > \"$(dirname \"$0\")/../started\"\n";
}

// `stated` goes into the archive's version file and is independent of the version in the feed, so
// a test can make the two disagree. Extra entries come last.
QByteArray UpdateHarness::archive(const QString& stated, const QList<ZipFixture::Entry>& extra) const {
    QList<ZipFixture::Entry> entries{
        {"bin/", {}},
        {"bin/quelvox", startRecordingScript(), false, 0755},
        {"share/quelvox/version", stated.toUtf8() + '\n'},
        {"resources/readme.txt", "Quelvox"},
    };
    entries += extra;
    return ZipFixture::write(m_home.filePath(QStringLiteral("made-%1.zip").arg(QDateTime::currentMSecsSinceEpoch())),
                             entries);
}

// Takes the raw signature and encodes it here. The architecture is the running machine's, so the
// item is never skipped as meant for another one. Version "2" is shown as "2.0".
QByteArray UpdateHarness::item(const QString& version, const QUrl& url, qint64 length, const QByteArray& signature,
                               const QString& link) const {
    return "<item><title>Quelvox " + version.toUtf8() + "</title>" +
           (link.isEmpty() ? QByteArray() : "<link>" + link.toUtf8() + "</link>") +
           "<description>Faster start.</description><qv:version>" + version.toUtf8() +
           "</qv:version><qv:shortVersionString>" + version.toUtf8() + ".0</qv:shortVersionString><enclosure url=\"" +
           url.toEncoded() + "\" length=\"" + QByteArray::number(length) + "\" type=\"application/zip\" qv:arch=\"" +
           UpdateFeed::machineArchitecture().toUtf8() + "\" qv:signature=\"" + signature.toBase64() + "\"/></item>";
}

void UpdateHarness::serveFeed(const QByteArray& items, const QByteArray& channelLink) {
    m_server.serveBytes(QStringLiteral("/appcast.xml"),
                        "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:qv=\"urn:quelvox:update:1\"><channel>"
                        "<title>Quelvox</title><link>" +
                            channelLink + "</link>" + items + "</channel></rss>");
}

void UpdateHarness::offer(const QByteArray& bytes, const QUrl& url, const Ed25519TestKey& signer,
                          const Release& release) {
    // Announces the size and signature of `bytes` but puts nothing at `url`; the caller serves the
    // archive, and may serve other bytes or sign with another key.
    serveFeed(item(release.version, url, bytes.size(), signer.sign(bytes), release.link));
}

QByteArray UpdateHarness::offer(const Release& release) {
    const QByteArray bytes = archive(release.stated, release.extraEntries);
    m_server.serveBytes(kArchivePath, bytes);
    offer(bytes, m_server.url(kArchivePath), m_key, release);
    return bytes;
}

FeedUpdateFramework::Environment UpdateHarness::environment() {
    FeedUpdateFramework::Environment environment;
    environment.network = &m_network;
    environment.clock = &m_clock;
    environment.driver = &m_driver;
    environment.publicKey = m_key.publicKey();
    // Matches the versions/1 folder made by the constructor, so a release has to be above 1 to
    // count as newer.
    environment.currentVersion = QStringLiteral("1");
    environment.currentDisplayVersion = QStringLiteral("1.0");
    environment.architecture = UpdateFeed::machineArchitecture();
    environment.executablePath = program();
    environment.cacheFolder = cacheFolder();
    environment.tls = TestCertificates::shared().trustingConfiguration();
    environment.launch = &AppRelauncher::startSuccessor;
    // Only counts the request, so the test process outlives an update that asks the application to
    // quit.
    environment.quit = [this] { ++m_quits; };
    return environment;
}

FeedUpdateFramework& UpdateHarness::start(const std::function<void(FeedUpdateFramework::Environment&)>& adjust) {
    FeedUpdateFramework::Environment settings = environment();
    if (adjust) {
        adjust(settings);
    }
    // On a repeated start() the new framework is constructed while the old one still exists; the
    // assignment then destroys the old one, before the new one is started.
    m_framework = std::make_unique<FeedUpdateFramework>(m_defaults, settings);
    m_framework->start(m_delegate);
    return *m_framework;
}

bool UpdateHarness::waitUntilIdle() {
    // Idle means able to check, so without a feed this never becomes true and the wait fails.
    // Called before a check has begun, it returns at once.
    return eventually([this] { return m_framework->canCheckForUpdates(); });
}

bool UpdateHarness::checkAndWait() {
    // Relies on the updater being busy by the time this call returns; otherwise the wait would end
    // before the check did.
    m_framework->checkForUpdates();
    return waitUntilIdle();
}

QString UpdateHarness::current() const {
    // symLinkTarget() gives an absolute path, so the root and its slash are cut off:
    // <root>/versions/1 becomes versions/1. Without a link the result is empty.
    return QFile::symLinkTarget(root() + QStringLiteral("/current")).mid(root().size() + 1);
}

QStringList UpdateHarness::versions() const {
    // Sorted as text, so "10" comes before "2".
    return QDir(root() + QStringLiteral("/versions")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList UpdateHarness::cacheEntries() const {
    // Includes hidden entries, so leftovers whose names begin with a dot show up too.
    return QDir(cacheFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

QByteArray UpdateHarness::startedMarker(const QString& version) const {
    QFile file(root() + QStringLiteral("/versions/") + version + QStringLiteral("/started"));
    // A missing file and an empty one both give an empty array, so only a non-empty marker proves
    // that the program ran.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
