#include "ui/qt/fitted_button.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <type_traits>

#include "ui/qt/text_fit.h"

namespace ui {

namespace {

constexpr int kSmallestPercent = 75;  // of the button's own font size

// A push button, a third of the row wide, takes up to three lines; a check box or radio button, as wide as
// the dialog, two.
template <typename Button>
constexpr int kMostLines = std::is_same_v<Button, QPushButton> ? 3 : 2;

// The room the style keeps around a button's text (bevel, margins, indicator), measured once per button
// kind and font so that the text's own width is known.
template <typename Button>
int Chrome(const Button& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = QStringLiteral("x");
    const QStyle* style = button.style();
    if constexpr (std::is_same_v<Button, QPushButton>) {
        const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
        return button.width() - contents.width() + margin;
    } else {
        const QStyle::SubElement element =
            std::is_same_v<Button, QCheckBox> ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        const QRect contents = style->subElementRect(element, &option, &button);
        // The focus frame around the label takes a pixel on either side.
        return button.width() - contents.width() + 2;
    }
}

}  // namespace

template <typename Button>
FittedButton<Button>::FittedButton(const QString& text, QWidget* parent) : Button(text, parent), full_(text) {
    own_ = Button::font();
    Button::setToolTip(text);
    Button::setSizePolicy(QSizePolicy::Preferred, Button::sizePolicy().verticalPolicy());
}

template <typename Button>
int FittedButton<Button>::TextWidth() const {
    return Button::width() - Chrome<Button>(*this);
}

template <typename Button>
void FittedButton<Button>::Refit() {
    if (Button::width() <= 0) return;
    const int smallest = std::max(1, own_.pixelSize() > 0 ? own_.pixelSize() * kSmallestPercent / 100
                                                          : QFontMetrics(own_).height() * kSmallestPercent / 100);
    const FittedText fitted = FitText(own_, full_, TextWidth(), kMostLines<Button>, smallest);
    if (fitted.font == Button::font() && fitted.text == Button::text()) return;
    fitting_ = true;
    Button::setFont(fitted.font);
    Button::setText(fitted.text);
    fitting_ = false;
    Button::updateGeometry();
}

template <typename Button>
QSize FittedButton<Button>::sizeHint() const {
    // As wide as the whole text would be on one line, as tall as the text is drawn now.
    const QSize drawn = Button::sizeHint();
    const int chrome = drawn.width() - static_cast<int>(InkWidth(Button::font(), Button::text()));
    return QSize(chrome + static_cast<int>(InkWidth(own_, full_)), drawn.height());
}

template <typename Button>
QSize FittedButton<Button>::minimumSizeHint() const {
    return QSize(QFontMetrics(own_).height() * 2, Button::sizeHint().height());
}

template <typename Button>
void FittedButton<Button>::resizeEvent(QResizeEvent* event) {
    Button::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) Refit();
}

template <typename Button>
void FittedButton<Button>::changeEvent(QEvent* event) {
    Button::changeEvent(event);
    if (event->type() == QEvent::FontChange && !fitting_) {
        own_ = Button::font();
        Refit();
    }
}

template class FittedButton<QPushButton>;
template class FittedButton<QCheckBox>;
template class FittedButton<QRadioButton>;

}  // namespace ui
