/*
 * Lets the base class open and place the list, then widens the popup window afterwards, when its
 * real sizes can be measured.
 */
#include "resources/wide_list_combo_box.h"

#include <QAbstractItemView>
#include <QScreen>
#include <algorithm>

namespace lexidor {

void WideListComboBox::showPopup() {
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    if (popup == nullptr || !popup->isVisible()) {
        return;
    }
    // Everything around the items' text column: the popup's frames, margins and scroll bar.
    const int around = popup->width() - view()->viewport()->width();
    // The hint is -1 when the view has no model.
    const int widestItem = std::max(view()->sizeHintForColumn(0), 0);
    const QRect screen = popup->screen()->availableGeometry();
    const int width =
        std::min(std::max(popup->width(), widestItem + around), std::max(screen.width(), 1));
    if (width == popup->width()) {
        return;
    }
    // With a screen ending at 1919, a popup at 1800 widened to 300 would end at 2099, so it moves
    // to start at 1620.
    QRect geometry = popup->geometry();
    geometry.setWidth(width);
    if (geometry.right() > screen.right()) {
        geometry.moveRight(screen.right());
    }
    popup->setGeometry(geometry);
}

}  // namespace lexidor
