#pragma once

#include "platform/store/EntitySchema.h"
#include "platform/store/PersistentModel.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// A record with one field of every kind the store knows, so the store layer is tested without
// depending on the app's own records.
class NoteRecord : public PersistentModel {
public:
    enum Field : int { kId, kTitle, kCreated, kScore, kRank, kPinned, kComment, kWeight };

    explicit NoteRecord(const QString& title) : PersistentModel(schema()) {
        setFieldValue(kId, QVariant::fromValue(QUuid::createUuid()));
        setTitle(title);
    }

    static const EntitySchema& schema() {
        static const EntitySchema entity(QStringLiteral("Note"),
                                         {
                                             {QStringLiteral("id"), FieldType::uuid},
                                             {QStringLiteral("title"), FieldType::text},
                                             {QStringLiteral("created"), FieldType::date},
                                             {QStringLiteral("score"), FieldType::real},
                                             {QStringLiteral("rank"), FieldType::integer, false, QVariant(qint64{0})},
                                             {QStringLiteral("pinned"), FieldType::boolean},
                                             {QStringLiteral("comment"), FieldType::text, true},
                                             {QStringLiteral("weight"), FieldType::real, true},
                                         },
                                         [] { return std::unique_ptr<PersistentModel>(new NoteRecord()); });
        return entity;
    }

    QUuid id() const { return uuidField(kId); }
    QString title() const { return textField(kTitle); }
    void setTitle(const QString& title) { setFieldValue(kTitle, title); }
    QDateTime created() const { return dateField(kCreated); }
    void setCreated(const QDateTime& created) { setFieldValue(kCreated, created); }
    double score() const { return realField(kScore); }
    void setScore(double score) { setFieldValue(kScore, score); }
    qint64 rank() const { return integerField(kRank); }
    void setRank(qint64 rank) { setFieldValue(kRank, rank); }
    bool pinned() const { return boolField(kPinned); }
    void setPinned(bool pinned) { setFieldValue(kPinned, pinned); }
    std::optional<QString> comment() const { return optionalTextField(kComment); }
    void setComment(const std::optional<QString>& comment) {
        setFieldValue(kComment, comment ? QVariant(*comment) : QVariant());
    }
    std::optional<double> weight() const { return optionalRealField(kWeight); }
    void setWeight(std::optional<double> weight) { setFieldValue(kWeight, weight ? QVariant(*weight) : QVariant()); }

private:
    NoteRecord() : PersistentModel(schema()) {}
};
