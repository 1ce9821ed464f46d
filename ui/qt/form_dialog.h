#pragma once

#include <QDialog>
#include <QEventLoop>
#include <map>
#include <string>
#include <vector>

#include "platform/shell.h"

class QAbstractButton;
class QVBoxLayout;
class QScrollArea;
class QWidget;

namespace ui {

// A dialog drawn from its Qt-free description, laid out for the handheld's 240-pixel-wide screen: one
// control under the other (labels above their fields and read-only texts), scrolling when taller than the
// screen, controls at least 28 pixels high so that they can be tapped, the buttons below, three to a row.
// Everything, text included, is drawn at the window's scale; a button's text that does not fit its width
// is broken over two lines or drawn smaller (FittedButton), a long label wraps. A button press ends Run with the
// controls' values; the window stays open until Close, so that the logic can show the same dialog again
// with new values (Update) without the window closing and reopening. User-interface thread only.
class FormDialog final : public QDialog {
  public:
    // How often a dialog whose contents change while it is up asks for them.
    static constexpr int kRefreshMs = 250;

    FormDialog(const platform::DialogRequest& request, int scale, QWidget* parent);

    const std::string& Name() const { return request_.name; }
    // Shows the new values: controls of the same labels and kinds are set in place, any other layout is
    // built anew inside the same window.
    void Update(const platform::DialogRequest& request);
    // Modal until a button is pressed (or the window is closed: its last button, which by convention
    // cancels, or its only one).
    platform::DialogResult Run();
    // Closes the window; a Run in progress ends as if closed by the user.
    void Close();
    bool Running() const { return loop_ != nullptr; }

    // Automation: the control's value as a script gives it (text, "1"/"0", a choice, choices one per line);
    // false when no control has that label or the value is no choice of it.
    bool Fill(const std::string& label, const std::string& value);
    // Presses the button with that text; false when there is none.
    bool Press(const std::string& button);
    std::vector<std::string> Buttons() const { return request_.buttons; }

  protected:
    void reject() override;  // the window's close button or Escape

  private:
    // Builds the controls and the button row from the request: one builder per kind of control.
    void Build();
    int TapHeight() const;
    QWidget* TextControl(const platform::DialogControl& control, QVBoxLayout& column);
    QWidget* ReportControl(const platform::DialogControl& control);
    QWidget* ListBoxControl(const platform::DialogControl& control);
    QWidget* ComboControl(const platform::DialogControl& control);
    QWidget* RadioControl(const platform::DialogControl& control);
    void BuildButtonRow();
    bool SameLayout(const platform::DialogRequest& request) const;
    // Greys a control that cannot be used now; a text field shown for reading only is read-only instead.
    void ApplyEnabled(const platform::DialogControl& control, QWidget* widget);
    void SetValue(const platform::DialogControl& control, QWidget* widget);
    std::string ValueOf(const platform::DialogControl& control, const QWidget* widget) const;
    // Shows the request's refreshed contents, when it has new ones.
    void Refresh();
    void Finish(const std::string& button);
    // Whether the dialog answers to that name: one of its buttons not disabled, or the label of a control
    // whose choice answers it.
    bool Answers(const std::string& button) const;
    const std::string& CloseButton() const;
    void ApplyButtonStates();
    void ApplyFocus();

    platform::DialogRequest request_;
    int scale_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    std::vector<QWidget*> widgets_;  // one per control, in order
    std::map<std::string, QAbstractButton*> buttons_;
    QEventLoop* loop_ = nullptr;
    std::string pressed_;
};

}  // namespace ui
