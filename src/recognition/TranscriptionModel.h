#pragma once

#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

// The vocabulary of selectable speech models shared by the engines, the controller and the model pages.
// Everything here is a value; nothing touches the file system or the network.

// Which engine runs a model; the service registry dispatches on it.
enum class ModelProvider {
    local,        // whisper.cpp on this machine
    nativeApple,  // the system speech engine (pocketsphinx here); the stored value keeps its original name
};

QString modelProviderRawValue(ModelProvider provider);
// An unknown text gives no provider.
std::optional<ModelProvider> modelProviderFromRawValue(const QString& rawValue);

// Language code → English name. A map has no order of its own that callers may rely on: whoever lists it sorts it.
using LanguageMap = QMap<QString, QString>;

// The settings key of the address that model files are downloaded from; it ends in "whisper.cpp/resolve/main/".
inline constexpr const char* kModelDownloadBaseAddressKey = "ModelDownloadBaseAddress";
inline constexpr const char* kDefaultModelDownloadBaseAddress =
    "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/";

// The stored base address, else the built-in one.
QString modelDownloadBaseAddress();

// A downloadable whisper.cpp model of the built-in catalogue.
struct LocalModel {
    QString name;  // also the model file's base name: name + ".bin"
    QString displayName;
    QString size;  // as shown, e.g. "1.5 GB"
    LanguageMap supportedLanguages;
    QString description;
    double speed = 0;     // 0…1, higher is faster
    double accuracy = 0;  // 0…1
    double ramUsage = 0;  // gigabytes the model needs
    QString sha1;         // of the model file as published, lower-case hex; empty: not checked
    ModelProvider provider = ModelProvider::local;
    bool isMultilingualModel = false;

    QString downloadURL(const QString& baseAddress = modelDownloadBaseAddress()) const;
};

// The system speech engine's catalogue entry.
struct NativeAppleModel {
    QString name;
    QString displayName;
    QString description;
    bool isMultilingualModel = false;
    LanguageMap supportedLanguages;
    ModelProvider provider = ModelProvider::nativeApple;
};

// A model file on disk that the catalogue does not list: imported, or left in the models folder.
struct ImportedLocalModel {
    QString name;
    QString displayName;
    QString description;
    ModelProvider provider = ModelProvider::local;
    bool isMultilingualModel = true;
    LanguageMap supportedLanguages;

    // The one way the model library makes these: the display name is the name, the whole language table.
    static ImportedLocalModel forFile(const QString& name);
};

// Any selectable model, held by value. Callers compare models by name only, never by which kind they are.
class TranscriptionModel {
public:
    using Kind = std::variant<LocalModel, NativeAppleModel, ImportedLocalModel>;

    TranscriptionModel(LocalModel model) : m_kind(std::move(model)) {}
    TranscriptionModel(NativeAppleModel model) : m_kind(std::move(model)) {}
    TranscriptionModel(ImportedLocalModel model) : m_kind(std::move(model)) {}

    // Always the name.
    QString id() const { return name(); }
    QString name() const;
    QString displayName() const;
    QString description() const;
    ModelProvider provider() const;
    const LanguageMap& supportedLanguages() const;
    bool isMultilingualModel() const;

    const Kind& kind() const { return m_kind; }
    // Null unless the model is of that kind.
    const LocalModel* asLocalModel() const { return std::get_if<LocalModel>(&m_kind); }
    const NativeAppleModel* asNativeAppleModel() const { return std::get_if<NativeAppleModel>(&m_kind); }
    const ImportedLocalModel* asImportedLocalModel() const { return std::get_if<ImportedLocalModel>(&m_kind); }

private:
    Kind m_kind;
};

// One model file on disk.
struct WhisperModel {
    QUuid id = QUuid::createUuid();  // fresh for every record: two listings of one file differ
    QString name;                    // the file name without ".bin"
    QString url;                     // path of the ".bin" file
    std::optional<QString> coreMLEncoderURL;

    // No value for quantised models ("q5"/"q8" anywhere in the name): none is published for them.
    std::optional<QString> coreMLZipDownloadURL(const QString& baseAddress = modelDownloadBaseAddress()) const;
};
