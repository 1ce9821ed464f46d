#pragma once

#include <cstddef>
#include <optional>

#include "platform/shell.h"

namespace ui {

// A dialog that stays open after a refused entry is shown again with the values entered. A scripted shell
// whose answers have run out keeps giving the same default answer, and a clerk may keep pressing OK on the
// same wrong entry: the guard ends the loop (the dialog closes as if cancelled) after the same refused
// entry came back kMaxSameRefusals times in a row, or after kMaxReopenings refusals in all.
class DialogReopenGuard {
  public:
    static constexpr int kMaxSameRefusals = 3;
    static constexpr int kMaxReopenings = 25;

    // Called after a refusal; true when the dialog may be shown again.
    bool MayReopen(const platform::DialogResult& refused) {
        ++reopenings_;
        sameInARow_ = last_ && Same(*last_, refused) ? sameInARow_ + 1 : 1;
        last_ = refused;
        return sameInARow_ < kMaxSameRefusals && reopenings_ < kMaxReopenings;
    }

  private:
    static bool Same(const platform::DialogResult& a, const platform::DialogResult& b) {
        if (a.button != b.button || a.controls.size() != b.controls.size()) return false;
        for (std::size_t i = 0; i < a.controls.size(); ++i) {
            if (a.controls[i].label != b.controls[i].label || a.controls[i].value != b.controls[i].value) return false;
        }
        return true;
    }

    int reopenings_ = 0;
    int sameInARow_ = 0;
    std::optional<platform::DialogResult> last_;
};

}  // namespace ui
