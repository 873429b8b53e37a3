#include "audio/PrioritizedDevice.h"
#include "platform/base/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("prioritizedDevices");

}  // namespace

TEST(PrioritizedDevice, ListRoundTripsThroughTheUserDefaultsFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.json"));
    const QList<PrioritizedDevice> devices = {
        {QStringLiteral("alsa_input.usb-RODE_NT-USB-00.analog-stereo"), QStringLiteral("RØDE NT-USB"), 0},
        {QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"), QStringLiteral("Built-in \"Mic\""), 1},
        {QStringLiteral("bluez_input.AA:BB:CC:DD:EE:FF"), QString(), 9007199254740993},
    };
    {
        UserDefaults defaults(file);
        EXPECT_FALSE(PrioritizedDevice::load(defaults)) << "nothing stored yet";
        PrioritizedDevice::store(defaults, devices);
    }
    UserDefaults reopened(file);
    EXPECT_EQ(PrioritizedDevice::load(reopened), devices);

    // Stored as data holding a JSON array of objects with exactly the three keys.
    const QVariant stored = reopened.object(kKey);
    ASSERT_EQ(stored.typeId(), QMetaType::QByteArray);
    const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray());
    ASSERT_TRUE(document.isArray());
    ASSERT_EQ(document.array().size(), 3);
    const QJsonObject first = document.array().first().toObject();
    EXPECT_EQ(first.keys(), (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("priority")}));
    EXPECT_TRUE(first.value(QStringLiteral("priority")).isDouble());
}

TEST(PrioritizedDevice, ValueStoredAsTextIsNoList) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.setString(kKey, QStringLiteral(R"([{"id":"a","name":"A","priority":1}])"));
    EXPECT_FALSE(PrioritizedDevice::load(defaults));
}

TEST(PrioritizedDevice, DecodingIsAllOrNothing) {
    using List = QList<PrioritizedDevice>;
    const std::pair<const char*, std::optional<List>> cases[] = {
        // Order is kept; the preference is the priority's business, not the position's.
        {R"([{"id":"A","name":"Mic A","priority":2},{"id":"B","name":"Mic B","priority":1}])",
         List{{"A", "Mic A", 2}, {"B", "Mic B", 1}}},
        {R"([])", List{}},
        {R"([{"priority":-3,"name":"","id":"x","extra":[1,2],"uid":"ignored"}])", List{{"x", "", -3}}},
        {R"([{"id":"x","name":"X","priority":4.0}])", List{{"x", "X", 4}}},
        {R"([{"id":"A","name":"A","priority":1},{"id":"B","name":"B"}])", std::nullopt},
        {R"([{"id":"A","name":"A","priority":"1"}])", std::nullopt},
        {R"([{"id":"A","name":"A","priority":1.5}])", std::nullopt},
        {R"([{"id":"A","name":"A","priority":1e30}])", std::nullopt},
        {R"([{"id":"A","name":"A","priority":true}])", std::nullopt},
        {R"([{"id":7,"name":"A","priority":1}])", std::nullopt},
        {R"([{"id":"A","name":null,"priority":1}])", std::nullopt},
        {R"([{"id":"A","name":"A","priority":1}, 5])", std::nullopt},
        {R"({"id":"A","name":"A","priority":1})", std::nullopt},
        {R"([{"id":"A","name":"A","priority":1})", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [json, expected] : cases) {
        EXPECT_EQ(PrioritizedDevice::decodeList(QByteArray(json)), expected) << json;
    }
}
