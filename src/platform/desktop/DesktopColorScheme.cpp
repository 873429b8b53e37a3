#include "platform/desktop/DesktopColorScheme.h"

#include "platform/base/Logging.h"
#include "platform/desktop/ColorSchemePortal.h"
#include "platform/desktop/DesktopBackends.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <tuple>

QUELVOX_LOGGING_CATEGORY(lcDesktopColorScheme, "DesktopColorScheme")

namespace {

// GTK's settings file is a few lines; one far longer is not one.
constexpr qint64 kMaxSettingsFileBytes = 64 * 1024;

struct GtkSettings {
    std::optional<QString> themeName;
    std::optional<bool> preferDark;
};

std::optional<bool> iniBool(const QString& value) {
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes")) {
        return true;
    }
    if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("no")) {
        return false;
    }
    return std::nullopt;
}

// The [Settings] group of GTK's settings file; nothing of a file that is missing or unreadable.
GtkSettings readGtkSettings(const QString& path) {
    GtkSettings settings;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > kMaxSettingsFileBytes) {
        return settings;
    }
    QTextStream in(&file);
    bool inSettings = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSettings = line == QLatin1String("[Settings]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inSettings || equals < 0 || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("gtk-theme-name") && !value.isEmpty()) {
            settings.themeName = value;
        } else if (key == QLatin1String("gtk-application-prefer-dark-theme")) {
            settings.preferDark = iniBool(value);
        }
    }
    return settings;
}

QString schemeName(DesktopColorScheme::Scheme scheme) {
    return scheme == DesktopColorScheme::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

}  // namespace

DesktopColorScheme::Sources DesktopColorScheme::Sources::standard() {
    Sources sources;
    sources.portal = &ColorSchemePortal::shared();
    sources.watchGtkThemeName = DesktopBackends::installed().watchGtkThemeName;
    sources.gtkThemeVariable = qEnvironmentVariable("GTK_THEME");
    sources.gtkSettingsFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                              QStringLiteral("/gtk-3.0/settings.ini");
    return sources;
}

DesktopColorScheme::DesktopColorScheme(Sources sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)) {
    if (m_sources.portal != nullptr) {
        connect(m_sources.portal, &ColorSchemePortal::schemeChanged, this, &DesktopColorScheme::evaluate);
        connect(m_sources.portal, &ColorSchemePortal::answered, this, &DesktopColorScheme::settled);
    }
    if (m_sources.watchGtkThemeName) {
        m_daemonThemeName = m_sources.watchGtkThemeName(this, [this] { evaluate(); });
    }
    std::tie(m_scheme, m_source) = read();
    qCInfo(lcDesktopColorScheme).noquote() << "the desktop is" << schemeName(m_scheme) << "by" << m_source;
}

DesktopColorScheme& DesktopColorScheme::shared() {
    static auto* instance = new DesktopColorScheme(Sources::standard());
    return *instance;
}

bool DesktopColorScheme::isSettled() const {
    return m_sources.portal == nullptr || m_sources.portal->hasAnswered();
}

std::optional<DesktopColorScheme::Scheme> DesktopColorScheme::schemeOfThemeName(const QString& name) {
    if (name.trimmed().isEmpty()) {
        return std::nullopt;
    }
    static const QRegularExpression separators(QStringLiteral("[^A-Za-z0-9]+"));
    const QStringList words = name.split(separators, Qt::SkipEmptyParts);
    const bool dark = std::any_of(words.begin(), words.end(), [](const QString& word) {
        return word.compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0;
    });
    return dark ? Scheme::dark : Scheme::light;
}

std::pair<DesktopColorScheme::Scheme, QString> DesktopColorScheme::read() const {
    if (m_sources.portal != nullptr) {
        switch (m_sources.portal->scheme().value_or(ColorSchemePortal::Scheme::noPreference)) {
        case ColorSchemePortal::Scheme::preferDark:
            return {Scheme::dark, QStringLiteral("portal")};
        case ColorSchemePortal::Scheme::preferLight:
            return {Scheme::light, QStringLiteral("portal")};
        case ColorSchemePortal::Scheme::noPreference:
            break;
        }
    }
    if (const std::optional<Scheme> scheme = schemeOfThemeName(m_sources.gtkThemeVariable)) {
        return {*scheme, QStringLiteral("GTK_THEME")};
    }
    if (m_daemonThemeName) {
        if (const std::optional<QString> name = m_daemonThemeName()) {
            if (const std::optional<Scheme> scheme = schemeOfThemeName(*name)) {
                return {*scheme, QStringLiteral("XSETTINGS")};
            }
        }
    }
    const GtkSettings gtk = readGtkSettings(m_sources.gtkSettingsFile);
    if (gtk.preferDark == true) {
        return {Scheme::dark, QStringLiteral("GTK settings")};
    }
    if (gtk.themeName) {
        if (const std::optional<Scheme> scheme = schemeOfThemeName(*gtk.themeName)) {
            return {*scheme, QStringLiteral("GTK settings")};
        }
    }
    return {Scheme::light, QStringLiteral("nothing")};
}

void DesktopColorScheme::evaluate() {
    const auto [scheme, source] = read();
    m_source = source;
    if (scheme == m_scheme) {
        return;
    }
    m_scheme = scheme;
    qCInfo(lcDesktopColorScheme).noquote() << "the desktop turned" << schemeName(scheme) << "by" << source;
    Q_EMIT schemeChanged();
}
