#pragma once

// A combo box whose dropped-down list opens at least as wide as its widest item, so that no
// item is shown cut, but never wider than the screen it opens on; the closed box keeps the size
// it was given. The list stays under the box, moved left only as far as the screen's edge
// needs.

#include <QComboBox>

namespace lexidor {

class WideListComboBox final : public QComboBox {
  public:
    using QComboBox::QComboBox;

    void showPopup() override;
};

}  // namespace lexidor
