/*
 * Carries tracking, zoom and lens warp metadata from the frames of one filter, the source, to the
 * frames of another, the target, taken at about the same moment. connect puts a waiting channel
 * between the two; the target owns it as channel_ and the source reaches it as peerChannel_. From
 * then on apply on the source clones the shared entries into the channel, while apply on the
 * target takes the record whose time key matches, rescales positions to its own frame size and
 * merges the entries into the frame's table. Flushing, closing or destroying an end keeps the
 * target from waiting for records that will not come.
 */
#include "pipeline/ProxyFilter.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/Debug.h"
#include "base/Format.h"
#include "camera/CameraWarp.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "pipeline/AutoZoomValues.h"
#include "pipeline/ProxyValues.h"
#include "settings/MetaSlots.h"

namespace stelmar {
namespace {

// The slots a source shares, in the order it records them.
constexpr int32_t kSharedSlots[] = {
    MetaSlots::trackedObjects,   MetaSlots::focusObject,      MetaSlots::autoZoomBoundsSecondary,
    MetaSlots::autoZoomFlags,    MetaSlots::proxyCarriedList, MetaSlots::proxyCarriedFlag,
    MetaSlots::lensCameraWarp,   MetaSlots::autoZoomBoundsFlag, MetaSlots::autoZoomBounds,
};
constexpr int32_t kTrackerAndZoomSlots[] = {MetaSlots::trackedObjects,          MetaSlots::focusObject,
                                            MetaSlots::autoZoomBoundsSecondary, MetaSlots::autoZoomFlags,
                                            MetaSlots::proxyCarriedList,        MetaSlots::proxyCarriedFlag};
// Just under 10 ms: frames of two streams taken at the same moment.
constexpr int64_t kMatchTicks = 99999;
// Length of one wait in ProxyChannel::take. With a capacity of 3 the target is held for about 99
// ms at most before it goes on without a record.
constexpr auto kWaitStep = std::chrono::milliseconds(33);

// Copies the boxed value, so the clone no longer depends on the source frame. Gives null when the
// entry holds another type than the slot calls for.
template <typename T>
std::unique_ptr<MetaValue> cloneBox(const MetaValue& entry) {
  const auto* box = dynamic_cast<const MetaBox<T>*>(&entry);
  return box == nullptr ? nullptr : std::make_unique<MetaBox<T>>(box->value);
}

}  // namespace

// Key by which both ends match frames: the timestamp plus half the rolling shutter time, the
// middle of the readout. A timestamp of 1000000 ticks with a shutter time of 200000 gives 1100000,
// so streams with different readout times still compare at their middles.
int64_t proxyTimeKey(const FrameHeader& header) {
  // Host values: the sum wraps instead of overflowing a signed count.
  const uint64_t half = static_cast<uint64_t>(header.getRollingShutterTime().ticks() / 2);
  return static_cast<int64_t>(header.getTimestamp().ticks() + half);
}

// The slot number decides which concrete type is expected. An unlisted slot and an entry of an
// unexpected type both end in the logged error and a null result, so a slot added to kSharedSlots
// needs a case here too.
std::unique_ptr<MetaValue> cloneProxyEntry(int32_t slot, const MetaValue& entry) {
  std::unique_ptr<MetaValue> clone;
  switch (slot) {
    case MetaSlots::trackedObjects: clone = cloneBox<TrackedObjectList>(entry); break;
    case MetaSlots::focusObject: clone = cloneBox<FocusObjectInfo>(entry); break;
    case MetaSlots::autoZoomBoundsSecondary:
    case MetaSlots::autoZoomBounds: clone = cloneBox<AutoZoomBounds>(entry); break;
    case MetaSlots::autoZoomFlags: clone = cloneBox<uint32_t>(entry); break;
    case MetaSlots::proxyCarriedList: clone = cloneBox<ProxyCarriedList>(entry); break;
    case MetaSlots::proxyCarriedFlag:
    case MetaSlots::autoZoomBoundsFlag: clone = cloneBox<bool>(entry); break;
    // The warp is a MetaValue itself, not a value in a MetaBox, so cloneBox cannot copy it.
    case MetaSlots::lensCameraWarp:
      if (const auto* warp = dynamic_cast<const CameraWarp*>(&entry)) clone = CameraWarp::clone(*warp);
      break;
    default: break;
  }
  if (clone == nullptr) Debug::error(format("Implement the missing clone() for tag %d", slot));
  return clone;
}

// The table only points at the entries; record.clones owns them. Both must stay together until
// receive hands the clones to a frame header.
ProxyRecord ProxyRecord::fromFrame(const Frame& frame) {
  ProxyRecord record;
  Meta* table = Meta::create(MetaSlots::proxyTagLimit + 1);
  record.meta = Ref<Meta>::share(table);
  const Meta* source = frame.getMeta();
  for (int32_t slot : kSharedSlots) {
    // Tables differ in length, so a slot past the end counts as absent, just like a null entry.
    if (source == nullptr || slot >= source->count()) continue;
    const MetaValue* entry = source->get(slot);
    if (entry == nullptr) continue;
    std::unique_ptr<MetaValue> clone = cloneProxyEntry(slot, *entry);
    // The new table is this record's alone, so setting changes it in place.
    table->setWritable();
    table->set(slot, clone.get());
    table->clearWritable();
    record.clones.push_back(std::move(clone));
  }
  // A frame without a header has no time of its own and is recorded under key 0.
  record.time = frame.getHeader() == nullptr ? 0 : proxyTimeKey(*frame.getHeader());
  return record;
}

void LocalProxyChannel::record(const Frame& frame) { appendLocked(ProxyRecord::fromFrame(frame)); }

// Looks once and returns at once; the waiting is added by ProxyChannel::take.
ProxyRecord LocalProxyChannel::take(const Frame& frame) {
  return frame.getHeader() == nullptr ? ProxyRecord{} : findLocked(proxyTimeKey(*frame.getHeader()));
}

void LocalProxyChannel::clear() { records_.clear(); }

size_t LocalProxyChannel::recordCount() {
  lock();
  const size_t count = records_.size();
  unlock();
  return count;
}

void LocalProxyChannel::appendLocked(ProxyRecord record) {
  records_.push_back(std::move(record));
  // A source that runs ahead of a stalled target would otherwise fill memory with
  // records no target frame can match any more.
  while (records_.size() > kMaxRecords) {
    Debug::print(format("ProxyChannel: dropping the oldest source record (time %lld); the target is not taking them",
                        static_cast<long long>(records_.front().time)),
                 4);
    records_.pop_front();
  }
}

// Returns the oldest record within kMatchTicks of the key, not the nearest one. A caller whose
// channel is shared between threads must hold its lock, as the match is removed from the queue.
ProxyRecord LocalProxyChannel::findLocked(int64_t key) {
  for (size_t i = 0; i < records_.size(); ++i) {
    const int64_t a = records_[i].time;
    // Subtracting the smaller from the larger as unsigned values keeps the distance right even for
    // keys at opposite ends of the signed range.
    const uint64_t difference = a > key ? static_cast<uint64_t>(a) - static_cast<uint64_t>(key)
                                        : static_cast<uint64_t>(key) - static_cast<uint64_t>(a);
    if (difference <= static_cast<uint64_t>(kMatchTicks)) {
      ProxyRecord match = std::move(records_[i]);
      // Drops the match and everything queued before it. With records at 100000, 500000 and 900000
      // and key 520000, the second matches at distance 20000 and only 900000 stays queued.
      records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return match;
    }
  }
  return ProxyRecord{};
}

// A flushed frame marks the end of the source's stream: it adds no record but closes the channel,
// so a waiting target stops waiting. The channel stays closed until reopen.
void ProxyChannel::record(const Frame& frame) {
  const FrameHeader* header = frame.getHeader();
  const bool flushed = header != nullptr && header->isFlushed();
  // Cloning needs no lock: the frame is the source's own.
  ProxyRecord record = flushed ? ProxyRecord{} : ProxyRecord::fromFrame(frame);
  {
    std::lock_guard<std::mutex> locked(mutex_);
    if (flushed) {
      closed_ = true;
    } else {
      appendLocked(std::move(record));
    }
  }
  condition_.notify_all();
}

ProxyRecord ProxyChannel::take(const Frame& frame) {
  if (frame.getHeader() == nullptr) return ProxyRecord{};
  const int64_t key = proxyTimeKey(*frame.getHeader());
  std::unique_lock<std::mutex> locked(mutex_);
  ProxyRecord match = findLocked(key);
  // Each wake-up uses up one step, whether it came from a new record, from close or from the
  // timeout. The queue is searched again after every wait and before closed_ is tested, so a
  // record that arrived just ahead of the close is still found.
  for (int32_t i = 1; match.isEmpty() && !closed_; ++i) {
    condition_.wait_for(locked, kWaitStep);
    match = findLocked(key);
    if (i >= capacity_) break;
  }
  return match;
}

void ProxyChannel::close() {
  {
    std::lock_guard<std::mutex> locked(mutex_);
    closed_ = true;
  }
  condition_.notify_all();
}

void ProxyChannel::reopen() {
  std::lock_guard<std::mutex> locked(mutex_);
  closed_ = false;
}

void ProxyChannel::clear() {
  // Declared outside the locked block so that the records and their clones are destroyed after the
  // mutex is released, without holding up the other end.
  std::deque<ProxyRecord> dropped;
  {
    std::lock_guard<std::mutex> locked(mutex_);
    dropped.swap(records_);
  }
}

void ProxyChannel::setSourceFrameSize(FloatVector2D size) {
  std::lock_guard<std::mutex> locked(mutex_);
  sourceFrameSize_ = size;
}

FloatVector2D ProxyChannel::sourceFrameSize() {
  std::lock_guard<std::mutex> locked(mutex_);
  return sourceFrameSize_;
}

// Starts with a plain channel that never waits; connect swaps in a ProxyChannel once a source is
// linked to this filter.
ProxyFilter::ProxyFilter(int32_t capacity)
    : capacity_(capacity), channel_(std::make_shared<LocalProxyChannel>()) {}

ProxyFilter::~ProxyFilter() {
  std::shared_ptr<LocalProxyChannel> own = channel();
  std::shared_ptr<LocalProxyChannel> peer = peerChannel();
  if (peer != nullptr) {
    // The target stops waiting for this source and goes on unlinked.
    peer->setLinked(false);
    peer->close();
  }
  // A source that still holds this channel stops recording into it.
  own->detach();
  own->setRunning(false);
  own->clear();
}

// Hands out a shared copy, so a caller can go on using the channel even if connect replaces it
// meanwhile.
std::shared_ptr<LocalProxyChannel> ProxyFilter::channel() {
  std::lock_guard<std::mutex> locked(linkMutex_);
  return channel_;
}

std::shared_ptr<LocalProxyChannel> ProxyFilter::peerChannel() {
  std::lock_guard<std::mutex> locked(linkMutex_);
  return peerChannel_;
}

void ProxyFilter::addAcceptedTags(uint32_t proxyTargetWord) {
  // All bits set adds nothing, and as long as the list is empty accepts lets every slot through. A
  // word of 3 instead adds the tracker and zoom slots plus the lens warp.
  if (proxyTargetWord == 0xffffffffu) return;
  if ((proxyTargetWord & 1u) != 0) {
    acceptedTags_.insert(acceptedTags_.end(), std::begin(kTrackerAndZoomSlots), std::end(kTrackerAndZoomSlots));
  }
  if ((proxyTargetWord & 2u) != 0) acceptedTags_.push_back(MetaSlots::lensCameraWarp);
}

bool ProxyFilter::accepts(int32_t slot) const {
  return acceptedTags_.empty() || std::find(acceptedTags_.begin(), acceptedTags_.end(), slot) != acceptedTags_.end();
}

// Called on the source. A null target, or a node that is not a ProxyFilter, unlinks this filter
// from its current peer.
void ProxyFilter::connect(ProxyNode* target) {
  auto* other = dynamic_cast<ProxyFilter*>(target);
  if (other == nullptr) {
    std::shared_ptr<LocalProxyChannel> previous;
    {
      std::lock_guard<std::mutex> locked(linkMutex_);
      previous = std::exchange(peerChannel_, nullptr);
    }
    if (previous != nullptr) previous->setLinked(false);
    return;
  }
  auto linked = std::make_shared<ProxyChannel>(other->capacity_);
  std::shared_ptr<LocalProxyChannel> replaced;
  {
    std::lock_guard<std::mutex> locked(other->linkMutex_);
    // Takes over the running state, so a target already processing frames gets records at once
    // instead of only after its next apply.
    linked->setRunning(other->channel_->isRunning());
    linked->setLinked(true);
    replaced = std::exchange(other->channel_, linked);
  }
  // A source that fed the replaced channel stops: it is no target's any more.
  replaced->detach();
  {
    // The two link mutexes are held one after the other, never together, so filters connecting to
    // each other cannot deadlock.
    std::lock_guard<std::mutex> locked(linkMutex_);
    peerChannel_ = linked;
  }
}

// Tests in the same order as apply: a filter that has an attached peer and is also linked itself
// counts as sending.
ProxyMode ProxyFilter::mode() {
  std::shared_ptr<LocalProxyChannel> peer = peerChannel();
  if (peer != nullptr && peer->isAttached()) return ProxyMode::sending;
  if (channel()->isLinked()) return ProxyMode::receiving;
  return ProxyMode::unlinked;
}

// Stops the source from recording until the next apply sets the channel running again, and drops
// what is queued.
void ProxyFilter::flush() {
  std::shared_ptr<LocalProxyChannel> own = channel();
  own->setRunning(false);
  own->clear();
}

Frame ProxyFilter::apply(Frame frame) {
  // Lets go of the table held for the previous result; by now that frame must have been handed on.
  heldMeta_.reset();
  std::shared_ptr<LocalProxyChannel> own = channel();
  own->setRunning(true);
  std::shared_ptr<LocalProxyChannel> peer = peerChannel();
  if (peer != nullptr && peer->isAttached()) {
    // Set even while the target is not running, so the size is known by the time the first record
    // is taken.
    peer->setSourceFrameSize(frame.getSize());
    if (peer->isRunning()) peer->record(frame);
    return frame;
  }
  if (own->isLinked() && frame.getHeader() != nullptr && !frame.getHeader()->isFlushed()) {
    return receive(frame, *own);
  }
  return frame;
}

MetaValue* ProxyFilter::rescaled(int32_t slot, MetaValue* value, FrameHeader* header, FloatVector2D frameSize,
                                 FloatVector2D sourceSize) const {
  // Equal sizes need no scaling, and the entry itself is returned instead of a copy.
  if (value == nullptr || (frameSize.x == sourceSize.x && frameSize.y == sourceSize.y)) return value;
  // A source that has not told its size (or a zero width) gives no scale to apply.
  if (!(sourceSize.x > 0.0f)) return value;
  // The width ratio serves both axes. From a source 1920 wide to a frame 960 wide the scale is
  // 0.5, and a centre at (400, 200) moves to (200, 100).
  const float s = frameSize.x / sourceSize.x;
  const FloatVector2D scale{s, s};
  if (slot == MetaSlots::trackedObjects) {
    if (const auto* list = dynamic_cast<const MetaBox<TrackedObjectList>*>(value)) {
      auto scaled = std::make_unique<MetaBox<TrackedObjectList>>(list->value);
      for (ClonedMetaValue& object : scaled->value) object.box = FloatBox2D::multiplyByVector(object.box, scale);
      // The header becomes the owner of the scaled copy, which therefore lives as long as the
      // clone it replaces. The unique_ptr lets go only after the header has taken it.
      header->addMetaValue(scaled.get());
      return scaled.release();
    }
  } else if (slot == MetaSlots::autoZoomBoundsSecondary) {
    if (const auto* bounds = dynamic_cast<const MetaBox<AutoZoomBounds>*>(value)) {
      auto scaled = std::make_unique<MetaBox<AutoZoomBounds>>(bounds->value);
      scaled->value.centre = FloatPoint2D::multiplyByVector(scaled->value.centre, scale);
      header->addMetaValue(scaled.get());
      return scaled.release();
    }
  }
  return value;
}

// May block in take when the channel is a waiting one. Without a match the frame passes on with
// its own metadata.
Frame ProxyFilter::receive(Frame frame, LocalProxyChannel& channel) {
  ProxyRecord record = channel.take(frame);
  if (record.isEmpty()) return frame;
  FrameHeader* header = frame.getHeader();
  // The clones live as long as the header of the frame that now shows them.
  for (std::unique_ptr<MetaValue>& clone : record.clones) header->addMetaValue(clone.release());
  record.clones.clear();
  const FloatVector2D sourceSize = channel.sourceFrameSize();
  const FloatVector2D frameSize = frame.getSize();
  Meta* recorded = record.meta.get();
  Meta* current = frame.getMeta();
  Frame result = frame;
  if (current == nullptr) {
    recorded->setWritable();
    for (int32_t slot = 0; slot < recorded->count(); ++slot) {
      if (accepts(slot)) recorded->set(slot, rescaled(slot, recorded->get(slot), header, frameSize, sourceSize));
    }
    recorded->clearWritable();
    result.setMeta(recorded);
  } else {
    // Merges into a new table as long as the longer of the two, leaving the frame's own table
    // unwritten. With 12 slots in the frame and 20 in the record, slots 12 to 19 can be filled
    // only from the record.
    const int32_t count = std::max(recorded->count(), current->count());
    Meta* merged = Meta::create(count);
    merged->setWritable();
    for (int32_t slot = 0; slot < count; ++slot) {
      MetaValue* entry = slot < current->count() ? current->get(slot) : nullptr;
      if (slot < recorded->count() && accepts(slot)) {
        // A shared entry wins over the frame's own, but an empty recorded slot does not erase what
        // the frame already had.
        if (MetaValue* shared = rescaled(slot, recorded->get(slot), header, frameSize, sourceSize)) entry = shared;
      }
      merged->set(slot, entry);
    }
    merged->clearWritable();
    result.setMeta(merged);
  }
  // The frame counts the table once process hands it on; until then this hold keeps it.
  heldMeta_ = Ref<Meta>::share(result.getMeta());
  return result;
}

}  // namespace stelmar
