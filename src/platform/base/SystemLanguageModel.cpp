#include "platform/base/SystemLanguageModel.h"

namespace {

class NoSystemLanguageModel final : public SystemLanguageModel {
public:
    Availability availability() const override { return Availability::noFacility; }

    QCoro::Task<Generation> respond(QString, QString, int, CancellationToken) override {
        co_return GenerationError{QStringLiteral("this system has no built-in language model")};
    }
};

}  // namespace

SystemLanguageModel& SystemLanguageModel::system() {
    static NoSystemLanguageModel model;
    return model;
}
