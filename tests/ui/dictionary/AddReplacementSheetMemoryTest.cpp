// The add sheet rebuilds its preview chips at every keystroke: what one keystroke makes, the next one
// frees. Counted by the heap allocations still alive after many keystrokes (the folder's test program
// replaces the global operator new and delete to count them).
#include "DictionaryFixture.h"
#include "ui/dictionary/AddReplacementSheet.h"

#include <QLineEdit>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Only the test's own thread is counted: the X connection's and the store's threads come and go.
thread_local bool t_counting = false;
std::atomic<long> g_live{0};

class CountLiveAllocations {
public:
    CountLiveAllocations() {
        g_live = 0;
        t_counting = true;
    }
    ~CountLiveAllocations() { t_counting = false; }
    CountLiveAllocations(const CountLiveAllocations&) = delete;
    CountLiveAllocations& operator=(const CountLiveAllocations&) = delete;
    long live() const { return g_live.load(); }
};

}  // namespace

void* operator new(std::size_t size) {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    if (t_counting) {
        ++g_live;
    }
    return memory;
}

void operator delete(void* memory) noexcept {
    if (memory != nullptr && t_counting) {
        --g_live;
    }
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    operator delete(memory);
}

// The forms that do not throw are replaced as well: a sanitizer's runtime brings its own, which would
// hand out memory that the delete above cannot free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    operator delete(memory);
}

namespace {

class AddSheetMemory : public DictionaryFixture {};

TEST_F(AddSheetMemory, RebuildingThePreviewKeepsNothingOfTheChipsItReplaced) {
    AddReplacementSheet sheet(context());
    sheet.show();
    QLineEdit* field = sheet.originalField();
    // Two texts of three chips each, typed in turn: every keystroke replaces every chip.
    const QString texts[] = {QStringLiteral("gonna, gotta, wanna"), QStringLiteral("kinda, sorta, dunno")};
    const auto type = [&](int keystrokes) {
        for (int i = 0; i < keystrokes; ++i) {
            field->setText(texts[i % 2]);
        }
    };
    type(20);  // caches of fonts, styles and layouts fill up first
    ASSERT_EQ(sheet.previewChips().size(), 3);

    constexpr int kKeystrokes = 200;
    long live = 0;
    {
        const CountLiveAllocations counting;
        type(kKeystrokes);
        live = counting.live();
    }
    // Three chips a keystroke: anything kept of them would leave hundreds alive.
    EXPECT_LT(live, kKeystrokes / 4) << live << " allocations outlived " << kKeystrokes << " keystrokes";
    EXPECT_EQ(sheet.previewChips().size(), 3);
}

}  // namespace
