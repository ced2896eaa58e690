/*
 * Owns image items by id and keeps a list of shown ids, most recent first. shown moves an id to
 * the front, then trim releases pictures from the least recent end while held bytes plus any
 * incoming bytes exceed the budget. Held bytes include the shelf's held and coming bytes, which
 * trim counts but never releases.
 */
#include "view/ItemCache.h"

#include <algorithm>

#include "view/ImageItem.h"
#include "picture/PictureShelf.h"

ItemCache::ItemCache(qint64 budgetBytes, const viewer::PictureShelf* shelf)
    : budget_(budgetBytes), shelf_(shelf)
{
}

ItemCache::~ItemCache() = default;

ImageItem* ItemCache::find(int id) const
{
    const auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second.get();
}

void ItemCache::insert(std::unique_ptr<ImageItem> item)
{
    const int id = item->id();
    items_[id] = std::move(item);
}

void ItemCache::remove(int id)
{
    // Every id in recent_ must have an item, because trim uses find's result without a null check.
    recent_.remove(id);
    items_.erase(id);
}

void ItemCache::clear()
{
    recent_.clear();
    items_.clear();
}

void ItemCache::shown(int id)
{
    ImageItem* item = find(id);
    if (!item) {
        return;
    }
    if (!item->holdsPicture()) {
        // Room is made before ensurePicture decodes, so the budget holds during the decode.
        makeRoomFor(ImageItem::expectedBytes(item->sourcePath()));
    }
    recent_.remove(id);
    recent_.push_front(id);
    item->ensurePicture();
    trim();
}

void ItemCache::makeRoomFor(qint64 bytes)
{
    trim(bytes);
}

void ItemCache::changed(int id)
{
    if (find(id)) {
        trim();
    }
}

void ItemCache::setBudget(qint64 bytes)
{
    budget_ = bytes;
    trim();
}

qint64 ItemCache::heldBytes() const
{
    qint64 bytes = shelf_ ? shelf_->heldBytes() + shelf_->comingBytes() : 0;
    for (const auto& entry : items_) {
        bytes += entry.second->pictureBytes();
    }
    return bytes;
}

void ItemCache::trim(qint64 incoming)
{
    qint64 held = heldBytes();
    // The most recently shown item is on the screen: it always keeps its picture.
    for (auto it = recent_.rbegin(); held + incoming > budget_ && it != recent_.rend(); ++it) {
        if (*it == recent_.front()) {
            break;
        }
        ImageItem* item = find(*it);
        // Bytes are read again after the release, so held tracks what was actually freed.
        held -= item->pictureBytes();
        item->releasePicture();
        held += item->pictureBytes();
    }
}
