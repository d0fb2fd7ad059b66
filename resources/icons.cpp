/*
 * Maps a resource id to one of two compiled-in pictures; LoadIcon goes through LoadIconPixmap, so
 * ids are matched in a single place.
 */
#include "resources/icons.h"

#include "resources/resource_ids.h"

namespace lexidor {
namespace {

#include "resources/closed_book.xpm"
#include "resources/open_book.xpm"

}  // namespace

QPixmap LoadIconPixmap(int id) {
    switch (id) {
        case IDI_PROGRAM:
            return QPixmap(kClosedBookXpm);
        case IDI_APP:
            return QPixmap(kOpenBookXpm);
        default:
            return QPixmap();
    }
}

QIcon LoadIcon(int id) {
    const QPixmap picture = LoadIconPixmap(id);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

}  // namespace lexidor
