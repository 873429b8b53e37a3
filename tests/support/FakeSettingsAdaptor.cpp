#include "support/FakeSettingsAdaptor.h"

#include "support/FakePortalBackend.h"

#include <QDBusMetaType>

namespace {

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

}  // namespace

FakeSettingsAdaptor::FakeSettingsAdaptor(FakePortalBackend* backend, QObject* object)
    : QDBusAbstractAdaptor(object), m_backend(backend) {
    qDBusRegisterMetaType<Namespaces>();
}

FakeSettingsAdaptor::Namespaces FakeSettingsAdaptor::ReadAll(const QStringList& namespaces) {
    Namespaces all;
    if (namespaces.isEmpty() || namespaces.contains(kAppearance)) {
        all.insert(kAppearance, {{kColorScheme, QVariant::fromValue(m_backend->colorScheme)}});
    }
    return all;
}

QDBusVariant FakeSettingsAdaptor::Read(const QString& group, const QString& key) {
    // Only the colour scheme has a value here; the portal asks nothing else of this desktop.
    const uint value = group == kAppearance && key == kColorScheme ? m_backend->colorScheme : 0;
    return QDBusVariant(QVariant::fromValue(value));
}
