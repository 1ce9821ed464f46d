// The dialogs and message boxes at the window's scales: their text grows with the window, every button's
// text fits inside its button, read-only texts keep their labels, and values shown for reading are drawn
// in the text's own colour, not greyed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/qt_application.h"
#include "ui/qt/dialog_font.h"
#include "ui/qt/form_dialog.h"
#include "ui/qt/qt_shell.h"

namespace {

using platform::DialogControl;
using Kind = platform::DialogControl::Kind;

void WhenOpen(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

struct ScaledShell {
    explicit ScaledShell(int scale) : app(uitest::QtApplication()), shell(&window, scale) {
        window.resize(240 * scale, 268 * scale);
        window.show();
    }
    ~ScaledShell() { shell.EndCommand(); }

    QApplication& app;
    QWidget window;
    ui::QtShell shell;
};

QString ReadText(const QAbstractButton& button) {
    QString text = button.text();
    text.replace(u'\n', u' ');
    return text;
}

// Where the style draws a button's text: inside the bevel of a push button, beside the indicator of a check
// box or radio button.
QRect TextArea(const QAbstractButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(&button)) element = QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(&button)) element = QStyle::SE_RadioButtonContents;
    return button.style()->subElementRect(element, &option, &button);
}

// The pixels of the button that its text draws: the button drawn with its text and without it.
QRect TextInk(QAbstractButton& button) {
    const QImage with = button.grab().toImage();
    const QString text = button.text();
    button.setText(QString());
    const QImage without = button.grab().toImage();
    button.setText(text);
    QRect ink;
    for (int y = 0; y < with.height() && y < without.height(); ++y) {
        for (int x = 0; x < with.width() && x < without.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y)) ink |= QRect(x, y, 1, 1);
        }
    }
    // In widget pixels (a grab is in device pixels).
    const qreal ratio = with.devicePixelRatio();
    return QRect(static_cast<int>(ink.left() / ratio), static_cast<int>(ink.top() / ratio),
                 static_cast<int>(ink.width() / ratio), static_cast<int>(ink.height() / ratio));
}

// The darkest channel of any pixel of the widget: text in its own colour is near black, greyed text is not.
int Darkest(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            darkest = std::min({darkest, qRed(p), qGreen(p), qBlue(p)});
        }
    }
    return darkest;
}

std::vector<std::string> LabelTexts(const QWidget& dialog) {
    std::vector<std::string> texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) texts.push_back(label->text().toStdString());
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A dialog with the controls whose texts were cut or hidden at some scale: the five buttons of the Rail
// Vehicle Data menu, long check box and radio texts, read-only texts with and without their label in them,
// and a tag field shown for reading only.
platform::DialogRequest CrowdedDialog() {
    platform::DialogRequest request;
    request.name = "Crowded";
    DialogControl deviceName{"Device Name", Kind::Label, "vm", {}};
    DialogControl address{"Device IP Address", Kind::Label, "192.0.2.2", {}};
    DialogControl version{"Version", Kind::Label, "Version: 4.3J", {}};
    DialogControl length{"Length", Kind::Text, "50' 00\"  152 dm", {}};
    length.enabled = false;
    DialogControl remove{"Delete track inventory after sending", Kind::Check, "1", {}};
    DialogControl edi{"Send as a Text File (EDI Format)", Kind::Check, "0", {}};
    DialogControl kind{"Kind",
                       Kind::Radio,
                       "Send as a Text File (Excel Format)",
                       {"Send as a T94 File", "Send as a Text File (Excel Format)"}};
    request.controls = {deviceName, address, version, length, remove, edi, kind};
    request.buttons = {"Cancel", "System and Maintenance Fields", "User Fields", "Comments", "Serial Numbers"};
    return request;
}

TEST(DialogScaleTest, TextGrowsWithTheWindowAndFitsEveryButton) {
    for (const int scale : {1, 2, 3}) {
        ScaledShell f(scale);
        const int pixels = ui::kDialogFontPixels * scale;
        const platform::DialogRequest request = CrowdedDialog();
        bool seen = false;
        WhenOpen([&] {
            auto* dialog = dynamic_cast<ui::FormDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            EXPECT_EQ(dialog->width(), 240 * scale);
            // The layout settles once the buttons have fitted their texts to the widths they were given.
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                EXPECT_EQ(QFontInfo(label->font()).pixelSize(), pixels)
                    << label->text().toStdString() << " at scale " << scale;
            }
            std::vector<std::string> texts = request.buttons;
            for (const DialogControl& control : request.controls) {
                if (control.kind == Kind::Check) texts.push_back(control.label);
                texts.insert(texts.end(), control.choices.begin(), control.choices.end());
            }
            const auto buttons = dialog->findChildren<QAbstractButton*>();
            EXPECT_EQ(buttons.size(), 9u);
            for (QAbstractButton* button : buttons) {
                const std::string name = ReadText(*button).toStdString();
                const std::string at = name + " at scale " + std::to_string(scale);
                EXPECT_LE(QFontInfo(button->font()).pixelSize(), pixels) << at;
                EXPECT_GE(QFontInfo(button->font()).pixelSize(), pixels * 3 / 4) << at;
                EXPECT_TRUE(Has(texts, name)) << at << ": shown whole, nothing cut";
                // A text cut by the button's edges reaches them: one that fits keeps clear of its area's top,
                // bottom and right side, and a push button's centred text of its left side too.
                const QRect ink = TextInk(*button);
                const QRect area = TextArea(*button);
                ASSERT_FALSE(ink.isEmpty()) << at;
                const bool centred = qobject_cast<QPushButton*>(button) != nullptr;
                EXPECT_TRUE(ink.top() > area.top() && ink.bottom() < area.bottom() && ink.right() < area.right() &&
                            (centred ? ink.left() > area.left() : ink.left() >= area.left()))
                    << at << ": text " << ink.left() << "," << ink.top() << " " << ink.width() << "x" << ink.height()
                    << " in " << area.left() << "," << area.top() << " " << area.width() << "x" << area.height();
            }
            dialog->Press("Cancel");
        });
        const platform::DialogResult result = f.shell.RunDialog(request);
        EXPECT_TRUE(seen) << "scale " << scale;
        EXPECT_EQ(result.button, "Cancel");
    }
}

TEST(DialogScaleTest, ReadOnlyTextsKeepTheirLabelsAndTheirColour) {
    ScaledShell f(1);
    bool seen = false;
    WhenOpen([&] {
        auto* dialog = dynamic_cast<ui::FormDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        const std::vector<std::string> labels = LabelTexts(*dialog);
        for (const char* text : {"Device Name", "vm", "Device IP Address", "192.0.2.2", "Version: 4.3J", "Length"}) {
            EXPECT_TRUE(Has(labels, text)) << text;
        }
        EXPECT_FALSE(Has(labels, "Version")) << "a text that begins with its label shows it once";

        auto* length = dialog->findChild<QLineEdit*>("Length");
        ASSERT_NE(length, nullptr);
        EXPECT_TRUE(length->isReadOnly());
        EXPECT_TRUE(length->isEnabled()) << "not greyed";
        EXPECT_EQ(length->text(), "50' 00\"  152 dm");
        EXPECT_LT(Darkest(*length), 80) << "the value is drawn in the text's colour";
        dialog->Press("Cancel");
    });
    EXPECT_EQ(f.shell.RunDialog(CrowdedDialog()).button, "Cancel");
    EXPECT_TRUE(seen);
}

TEST(DialogScaleTest, MessageBoxesGrowWithTheWindow) {
    for (const int scale : {1, 3}) {
        ScaledShell f(scale);
        bool seen = false;
        WhenOpen([&] {
            auto* box = dynamic_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            bool textFound = false;
            for (const QLabel* label : box->findChildren<QLabel*>()) {
                if (label->text() != "Are you sure you want to exit the program?") continue;
                textFound = true;
                EXPECT_EQ(QFontInfo(label->font()).pixelSize(), ui::kDialogFontPixels * scale) << "scale " << scale;
            }
            EXPECT_TRUE(textFound);
            EXPECT_EQ(QFontInfo(box->button(QMessageBox::Yes)->font()).pixelSize(), ui::kDialogFontPixels * scale);
            EXPECT_TRUE(f.shell.Answer("No"));
        });
        EXPECT_EQ(f.shell.MessageBox("Are you sure you want to exit the program?", "Quit Request",
                                     platform::BoxButtons::YesNo, platform::BoxIcon::Question),
                  platform::BoxResult::No);
        EXPECT_TRUE(seen) << "scale " << scale;
    }
}

}  // namespace
