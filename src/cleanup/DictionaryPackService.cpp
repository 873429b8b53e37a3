#include "cleanup/DictionaryPackService.h"

#include "cleanup/RuleChanges.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"

#include <QDir>
#include <QFile>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcDictionaryPacks, "DictionaryPackService")

namespace {

QString& currentPackFolder() {
    static QString folder = DictionaryPackService::kBuiltInPackFolder;
    return folder;
}

std::optional<QHash<QString, QList<DictionaryPack>>>& cachedLookup() {
    static std::optional<QHash<QString, QList<DictionaryPack>>> lookup;
    return lookup;
}

// Every trigger of every stored rule, whatever its source or state; none when the rules cannot be read.
QSet<QString> fetchExistingOriginals(ModelContext& context) {
    QSet<QString> existing;
    auto rules = context.fetch<WordReplacement>();
    if (!rules) {
        qCWarning(lcDictionaryPacks) << "Could not read the stored rules:" << rules.error().description;
        return existing;
    }
    for (const WordReplacement* rule : rules.value()) {
        for (const QString& variant : DictionaryPackService::triggerVariants(rule->originalText())) {
            existing.insert(variant);
        }
    }
    return existing;
}

}  // namespace

namespace DictionaryPackService {

const QList<DictionaryPack>& availablePacks() {
    static const QList<DictionaryPack> packs{
        {QStringLiteral("medical"), QStringLiteral("Medical"), QStringLiteral("cross.case.fill"),
         QStringLiteral("HIPAA, EKG, MRI, surgical procedures, new 2025-2026 drugs"), QStringLiteral("medical"), 304},
        {QStringLiteral("legal"), QStringLiteral("Legal"), QStringLiteral("building.columns.fill"),
         QStringLiteral("Latin terms, court procedures, immigration, bankruptcy, IP law"), QStringLiteral("legal"),
         294},
        {QStringLiteral("software"), QStringLiteral("Software & Tech"),
         QStringLiteral("chevron.left.forwardslash.chevron.right"),
         QStringLiteral("JavaScript, GitHub, APIs, AI/ML, security"), QStringLiteral("software"), 186},
        {QStringLiteral("finance"), QStringLiteral("Finance"), QStringLiteral("chart.line.uptrend.xyaxis"),
         QStringLiteral("EBITDA, private equity, venture capital, ESG, wealth management"), QStringLiteral("finance"),
         234},
        {QStringLiteral("therapy"), QStringLiteral("Therapy & Mental Health"), QStringLiteral("brain.head.profile"),
         QStringLiteral("DSM-5, CBT, DBT, EMDR, medications, licensure, billing codes"), QStringLiteral("therapy"),
         328},
        {QStringLiteral("accounting"), QStringLiteral("Accounting & Tax"), QStringLiteral("dollarsign.circle.fill"),
         QStringLiteral("W-2, 1099, GAAP, IFRS, QuickBooks, IRS, audit, depreciation"), QStringLiteral("accounting"),
         159},
        {QStringLiteral("government"), QStringLiteral("Government & Military"), QStringLiteral("building.2.fill"),
         QStringLiteral("DoD, security clearances, procurement, military ranks, NATO, federal HR"),
         QStringLiteral("government"), 206},
        {QStringLiteral("hr"), QStringLiteral("Human Resources"), QStringLiteral("person.2.fill"),
         QStringLiteral("FMLA, ADA, EEOC, benefits, recruiting, compensation, HR software"), QStringLiteral("hr"), 151},
        {QStringLiteral("insurance"), QStringLiteral("Insurance"), QStringLiteral("shield.fill"),
         QStringLiteral("HO-3, PPO, HMO, underwriting, claims, reinsurance, Lloyd's"), QStringLiteral("insurance"),
         133},
        {QStringLiteral("academic"), QStringLiteral("Academic"), QStringLiteral("graduationcap.fill"),
         QStringLiteral("Citations, statistics, Latin"), QStringLiteral("academic"), 144},
        {QStringLiteral("realestate"), QStringLiteral("Real Estate"), QStringLiteral("house.fill"),
         QStringLiteral("MLS, HOA, mortgages, property"), QStringLiteral("realestate"), 121},
        {QStringLiteral("music"), QStringLiteral("Music & Audio"), QStringLiteral("music.note"),
         QStringLiteral("DAW names, plugins, gear brands"), QStringLiteral("music"), 125},
        {QStringLiteral("creative"), QStringLiteral("Creative & Design"), QStringLiteral("paintbrush.fill"),
         QStringLiteral("Adobe, typography, photography"), QStringLiteral("creative"), 135},
    };
    return packs;
}

QStringList triggerVariants(const QString& originalText) {
    QStringList variants;
    for (const QString& piece : originalText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString variant = TextCharacters::trimmedSpacesAndTabs(piece).toLower();
        if (!variant.isEmpty()) {
            variants.push_back(variant);
        }
    }
    return variants;
}

std::optional<QList<ExportedReplacement>> readPack(const DictionaryPack& pack) {
    QFile file(QDir(currentPackFolder()).filePath(pack.filename + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDictionaryPacks).noquote()
            << "Pack" << pack.id << "skipped: its file cannot be read:" << file.errorString();
        return std::nullopt;
    }
    auto records = ExportedReplacement::decodeArray(file.readAll());
    if (!records) {
        qCWarning(lcDictionaryPacks).noquote()
            << "Pack" << pack.id << "skipped: its file is malformed at" << records.error().location();
        return std::nullopt;
    }
    return std::move(records.value());
}

ModelResult<int> installPacks(const QSet<QString>& packIDs, ModelContext& context) {
    QSet<QString> existing = fetchExistingOriginals(context);
    for (const QString& id : packIDs) {
        const bool known = std::any_of(availablePacks().cbegin(), availablePacks().cend(),
                                       [&](const DictionaryPack& pack) { return pack.id == id; });
        if (!known) {
            qCWarning(lcDictionaryPacks) << "Unknown pack" << id << "skipped";
        }
    }

    // Table order, so that which pack supplies a shared trigger does not depend on the set's hashing.
    RuleChanges added(context);
    int count = 0;
    for (const DictionaryPack& pack : availablePacks()) {
        if (!packIDs.contains(pack.id)) {
            continue;
        }
        const auto records = readPack(pack);
        if (!records) {
            continue;
        }
        for (const ExportedReplacement& record : *records) {
            const QStringList variants = triggerVariants(record.originalText);
            // A record without a trigger could never match anything.
            if (variants.isEmpty()) {
                continue;
            }
            const bool present = std::any_of(variants.cbegin(), variants.cend(),
                                             [&](const QString& variant) { return existing.contains(variant); });
            if (present) {
                continue;
            }
            auto rule = std::make_unique<WordReplacement>(record.originalText, record.replacementText,
                                                          WordReplacement::Source::dictionaryPack);
            rule->setEnabled(record.isEnabled);
            added.insert(std::move(rule));
            ++count;
            for (const QString& variant : variants) {
                existing.insert(variant);
            }
        }
    }

    // Rules left pending would be written by some later, unrelated save: a failure takes them all back,
    // so that the install can be offered again instead of reporting rules that are not there.
    if (const auto saved = added.save(); !saved) {
        qCWarning(lcDictionaryPacks) << "Installing packs failed, nothing added:" << saved.error().description;
        return saved.error();
    }
    qCInfo(lcDictionaryPacks) << "Installed" << count << "pack rules from" << packIDs.size() << "chosen packs";
    return count;
}

QHash<QString, QList<DictionaryPack>> originalTextToPackLookup() {
    auto& lookup = cachedLookup();
    if (lookup) {
        return *lookup;
    }
    QHash<QString, QList<DictionaryPack>> built;
    const auto add = [&built](const QString& key, const DictionaryPack& pack) {
        QList<DictionaryPack>& owners = built[key];
        if (owners.isEmpty() || owners.constLast().id != pack.id) {
            owners.push_back(pack);
        }
    };
    for (const DictionaryPack& pack : availablePacks()) {
        const auto records = readPack(pack);
        if (!records) {
            continue;
        }
        for (const ExportedReplacement& record : *records) {
            const QStringList variants = triggerVariants(record.originalText);
            for (const QString& variant : variants) {
                add(variant, pack);
            }
            // The dictionary window finds an installed rule by its whole stored trigger text, which
            // for a multi-trigger entry is none of the single triggers above.
            const QString whole = record.originalText.toLower();
            if (!variants.isEmpty() && !(variants.size() == 1 && variants.front() == whole)) {
                add(whole, pack);
            }
        }
    }
    lookup = std::move(built);
    return *lookup;
}

void setPackFolder(const QString& folder) {
    currentPackFolder() = folder;
    cachedLookup().reset();
}

QString packFolder() {
    return currentPackFolder();
}

}  // namespace DictionaryPackService
