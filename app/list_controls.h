#pragma once

// ListControl over the two Qt list widgets that FillServerList fills: a QListWidget taking the
// list-box messages and a QComboBox taking the combo-box messages. Like their namesakes, the
// messages change neither the selection nor an editable combo box's text, and they emit no
// selection signals. Other messages are ignored.

#include "settings/fill_server_list.h"

class QComboBox;
class QListWidget;

namespace lexidor {

class ListBoxControl final : public ListControl {
  public:
    explicit ListBoxControl(QListWidget* list) : list_(list) {}
    void SendListMessage(unsigned message, const char* text) override;

  private:
    QListWidget* list_;
};

class ComboBoxControl final : public ListControl {
  public:
    explicit ComboBoxControl(QComboBox* combo) : combo_(combo) {}
    void SendListMessage(unsigned message, const char* text) override;

  private:
    QComboBox* combo_;
};

}  // namespace lexidor
