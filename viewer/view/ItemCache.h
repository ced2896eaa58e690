#pragma once

#include <list>
#include <map>
#include <memory>

#include <QtGlobal>

class ImageItem;

/// The image show form's items, one per picture id, created once and reused. Decoded
/// pictures are kept within a byte budget: beyond it the least recently shown items drop
/// their pixels and decode again when they are shown next.
class ItemCache {
public:
    /// 1 GiB of decoded pixels: about ten 24-megapixel photos.
    static constexpr qint64 kDefaultBudget = qint64(1) << 30;

    explicit ItemCache(qint64 budgetBytes = kDefaultBudget);
    ~ItemCache();
    ItemCache(const ItemCache&) = delete;
    ItemCache& operator=(const ItemCache&) = delete;

    /// The item of `id`, or null.
    ImageItem* find(int id) const;
    /// Keeps `item` under its id; the cache owns it from now on.
    void insert(std::unique_ptr<ImageItem> item);
    /// Destroys the item of `id`.
    void remove(int id);
    /// Destroys every item.
    void clear();

    /// Older items drop their pictures until `bytes` more fit in the budget; run before a
    /// new picture is decoded, so the budget holds while it is.
    void makeRoomFor(qint64 bytes);
    /// `id` is being shown: its picture is brought back if it was dropped, it becomes the
    /// most recently shown, and older items drop theirs while the budget is exceeded.
    void shown(int id);
    /// The item of `id` changed its picture (reloaded); the budget is applied again.
    void changed(int id);

    qint64 budget() const { return budget_; }
    void setBudget(qint64 bytes);
    /// Bytes of decoded pixels all items hold.
    qint64 heldBytes() const;

private:
    void trim(qint64 incoming = 0);

    qint64 budget_;
    std::map<int, std::unique_ptr<ImageItem>> items_;
    std::list<int> recent_;  // most recently shown first
};
