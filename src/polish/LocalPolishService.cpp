#include "polish/LocalPolishService.h"

LocalPolishService& LocalPolishService::shared() {
    static LocalPolishService service;
    return service;
}

QCoro::Task<QString> LocalPolishService::polish(QString text, double) {
    co_return text;
}
