#include "app/reader/headless_shell.h"

namespace app {

namespace {

bool IsButtonOf(platform::BoxButtons buttons, platform::BoxResult answer) {
    using platform::BoxButtons;
    using platform::BoxResult;
    switch (buttons) {
        case BoxButtons::Ok:
            return answer == BoxResult::Ok;
        case BoxButtons::OkCancel:
            return answer == BoxResult::Ok || answer == BoxResult::Cancel;
        case BoxButtons::YesNo:
            return answer == BoxResult::Yes || answer == BoxResult::No;
        case BoxButtons::YesNoCancel:
            return answer == BoxResult::Yes || answer == BoxResult::No || answer == BoxResult::Cancel;
        case BoxButtons::RetryCancel:
            return answer == BoxResult::Retry || answer == BoxResult::Cancel;
    }
    return false;
}

}  // namespace

void HeadlessShell::AnswerNextBoxWith(platform::BoxResult answer) {
    platform::MutexLock lock(mutex_);
    nextAnswer_ = answer;
}

platform::BoxResult HeadlessShell::MessageBox(std::string_view text, std::string_view caption,
                                              platform::BoxButtons buttons, platform::BoxIcon icon) {
    std::optional<platform::BoxResult> forced;
    {
        platform::MutexLock lock(mutex_);
        forced = nextAnswer_;
        nextAnswer_.reset();
    }
    if (!forced || !IsButtonOf(buttons, *forced)) return script_.MessageBox(text, caption, buttons, icon);
    const platform::QueuedAnswerShell::Box box{
        std::string(text), std::string(caption), buttons, icon, *forced, false, {}};
    if (observer_.box) observer_.box(box);
    return *forced;
}

}  // namespace app
