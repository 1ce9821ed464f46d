#pragma once

#include <QCheckBox>
#include <QFont>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

class QEvent;
class QResizeEvent;

namespace ui {

// A button (push button, check box or radio button) whose text always fits its width: in its own font when it
// fits; else broken at blanks over more lines (three for a push button, two for a check box or radio button);
// else in a smaller size, down to three quarters of its own; else cut with an ellipsis (FitText). The width it needs
// from its layout does not depend on its text, so that a long text never pushes a dialog wider than the screen; it
// grows in height for more lines. The whole text stays its tool tip. User-interface thread only.
template <typename Button>
class FittedButton final : public Button {
  public:
    explicit FittedButton(const QString& text, QWidget* parent = nullptr);

    // The text as given, before it was broken or cut.
    const QString& FullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The width inside the button that its text may take.
    int TextWidth() const;
    void Refit();

    QString full_;
    QFont own_;             // the font the button had before any fitting
    bool fitting_ = false;  // the font changes made by Refit are not a new own font
};

using FittedPushButton = FittedButton<QPushButton>;
using FittedCheckBox = FittedButton<QCheckBox>;
using FittedRadioButton = FittedButton<QRadioButton>;

extern template class FittedButton<QPushButton>;
extern template class FittedButton<QCheckBox>;
extern template class FittedButton<QRadioButton>;

}  // namespace ui
