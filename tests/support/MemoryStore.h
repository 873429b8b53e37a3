#pragma once

#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"

#include <QVersionNumber>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A store in memory holding the given records, at the app's schema version; the test fails, and the
// result is null, when it cannot be opened.
inline std::unique_ptr<ModelStore> openMemoryStore(std::vector<EntitySchema> entities = {}) {
    auto opened = ModelStore::openInMemory(ModelSchema(QVersionNumber(1, 0, 0), std::move(entities)));
    EXPECT_TRUE(opened) << opened.error().description.toStdString();
    return opened ? std::move(opened.value()) : nullptr;
}
