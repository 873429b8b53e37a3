#include "platform/desktop/atspi/AtspiApplicationWorkspace.h"

#include "platform/desktop/ProcessDesktopId.h"
#include "platform/desktop/atspi/AtspiClient.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>
#include <future>

AtspiApplicationWorkspace::AtspiApplicationWorkspace(std::unique_ptr<ApplicationWorkspace> x11,
                                                     DesktopEntries entries)
    : m_x11(std::move(x11)), m_entries(std::move(entries)) {}

std::optional<RunningApplication> AtspiApplicationWorkspace::frontmostApplication() {
    auto answer = std::make_shared<std::promise<AtspiClient::Program>>();
    std::future<AtspiClient::Program> future = answer->get_future();
    AtspiClient::shared().focusedProgram([answer](AtspiClient::Program program) { answer->set_value(program); });
    std::optional<RunningApplication> x11 = m_x11->frontmostApplication();
    if (future.wait_for(std::chrono::milliseconds(kAnswerWaitMs)) != std::future_status::ready) {
        return x11;
    }
    const AtspiClient::Program program = future.get();
    const qint64 pid = program.pid;
    if (pid <= 0 || pid == QCoreApplication::applicationPid() || (x11 && x11->processIdentifier == pid)) {
        return x11;
    }
    RunningApplication application;
    application.processIdentifier = pid;
    if (const std::optional<InstalledApplication> installed = ProcessDesktopId::of(pid, m_entries)) {
        application.bundleID = installed->bundleID;
        application.localizedName = installed->localizedName;
        application.icon = installed->icon;
        application.isInstalled = true;
        return application;
    }
    // Known by the name it gives the bus, else by its executable as far as we may read it.
    application.bundleID = QString::fromStdString(program.name);
    if (application.bundleID.isEmpty()) {
        application.bundleID =
            QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget()).fileName();
    }
    application.localizedName = application.bundleID;
    return application;
}

bool AtspiApplicationWorkspace::activate(const RunningApplication& application) {
    return application.window != 0 && m_x11->activate(application);
}

std::optional<InstalledApplication> AtspiApplicationWorkspace::installedApplication(const QString& bundleID) {
    return m_entries.byId(bundleID);
}
