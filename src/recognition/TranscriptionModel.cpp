#include "recognition/TranscriptionModel.h"

#include "platform/base/UserDefaults.h"
#include "recognition/PredefinedModels.h"

namespace {

template <typename Field>
decltype(auto) visitField(const TranscriptionModel::Kind& kind, Field field) {
    return std::visit([&](const auto& model) -> decltype(auto) { return field(model); }, kind);
}

}  // namespace

QString modelProviderRawValue(ModelProvider provider) {
    switch (provider) {
    case ModelProvider::local:
        return QStringLiteral("local");
    case ModelProvider::nativeApple:
        return QStringLiteral("nativeApple");
    }
    return {};
}

std::optional<ModelProvider> modelProviderFromRawValue(const QString& rawValue) {
    for (ModelProvider provider : {ModelProvider::local, ModelProvider::nativeApple}) {
        if (modelProviderRawValue(provider) == rawValue) {
            return provider;
        }
    }
    return std::nullopt;
}

QString modelDownloadBaseAddress() {
    return UserDefaults::standard().string(QString::fromLatin1(kModelDownloadBaseAddressKey),
                                           QString::fromLatin1(kDefaultModelDownloadBaseAddress));
}

QString LocalModel::downloadURL(const QString& baseAddress) const {
    return baseAddress + name + QStringLiteral(".bin");
}

ImportedLocalModel ImportedLocalModel::forFile(const QString& name) {
    ImportedLocalModel model;
    model.name = name;
    model.displayName = name;
    model.description = QStringLiteral("Imported local model");
    model.provider = ModelProvider::local;
    model.isMultilingualModel = true;
    model.supportedLanguages = PredefinedModels::allLanguages();
    return model;
}

QString TranscriptionModel::name() const {
    return visitField(m_kind, [](const auto& model) -> const QString& { return model.name; });
}

QString TranscriptionModel::displayName() const {
    return visitField(m_kind, [](const auto& model) -> const QString& { return model.displayName; });
}

QString TranscriptionModel::description() const {
    return visitField(m_kind, [](const auto& model) -> const QString& { return model.description; });
}

ModelProvider TranscriptionModel::provider() const {
    return visitField(m_kind, [](const auto& model) { return model.provider; });
}

const LanguageMap& TranscriptionModel::supportedLanguages() const {
    return visitField(m_kind, [](const auto& model) -> const LanguageMap& { return model.supportedLanguages; });
}

bool TranscriptionModel::isMultilingualModel() const {
    return visitField(m_kind, [](const auto& model) { return model.isMultilingualModel; });
}

std::optional<QString> WhisperModel::coreMLZipDownloadURL(const QString& baseAddress) const {
    // Quantised models publish no encoder archive.
    if (name.contains(QLatin1String("q5")) || name.contains(QLatin1String("q8"))) {
        return std::nullopt;
    }
    return baseAddress + name + QStringLiteral("-encoder.mlmodelc.zip");
}
