#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "base/RefCounted.h"
#include "geometry/Point2D.h"
#include "graph/Meta.h"
#include "graph/MetaValue.h"
#include "pipeline/ProxyNode.h"

namespace stelmar {

class FrameHeader;

enum class ProxyMode : int32_t { unlinked = 0, receiving = 1, sending = 2 };

// The meta entries a source recorded for one moment, keyed by the middle of the
// frame's readout. The table refers to the clones; the record owns the clones until
// they are handed to the target frame's header.
struct ProxyRecord {
  int64_t time = 0;
  Ref<Meta> meta;
  std::vector<std::unique_ptr<MetaValue>> clones;

  bool isEmpty() const { return meta == nullptr; }
  // The record of the frame: a clone of every shared entry it holds, in a table of
  // MetaSlots::proxyTagLimit + 1 entries.
  static ProxyRecord fromFrame(const Frame& frame);
};

// timestamp + rolling-shutter time / 2, in ticks.
int64_t proxyTimeKey(const FrameHeader& header);
// A copy of the entry at the slot; raises "Implement the missing clone() for tag N" for
// a slot outside the shared ones or an entry of a kind the slot does not hold.
std::unique_ptr<MetaValue> cloneProxyEntry(int32_t slot, const MetaValue& entry);

// The channel of an unlinked filter: records without locks and takes without waiting.
// Records live here, not in the filter, so that a source keeps a channel alive for as
// long as it records into it, whatever becomes of the target.
class LocalProxyChannel {
 public:
  // Records a target holds at most: older ones can no longer match, since a target
  // waits at most its capacity times 33 ms for a record.
  static constexpr size_t kMaxRecords = 64;

  LocalProxyChannel() = default;
  LocalProxyChannel(const LocalProxyChannel&) = delete;
  LocalProxyChannel& operator=(const LocalProxyChannel&) = delete;
  virtual ~LocalProxyChannel() = default;

  virtual void lock() {}
  virtual void unlock() {}
  virtual void record(const Frame& frame);
  virtual ProxyRecord take(const Frame& frame);
  virtual void close() {}
  virtual void reopen() {}
  virtual void clear();

  // Set by the source for the rescaling of the target (guarded like the records).
  virtual void setSourceFrameSize(FloatVector2D size) { sourceFrameSize_ = size; }
  virtual FloatVector2D sourceFrameSize() { return sourceFrameSize_; }

  // The target's running flag, which the source reads from its own thread.
  bool isRunning() const { return running_.load(); }
  void setRunning(bool on) { running_.store(on); }
  // Whether a live target takes from this channel (false once the target is gone).
  bool isAttached() const { return attached_.load(); }
  void detach() { attached_.store(false); }
  // Whether a live source records into it.
  bool isLinked() const { return linked_.load(); }
  void setLinked(bool on) { linked_.store(on); }

  size_t recordCount();

 protected:
  // The first record within 99,999 ticks of the key, with every older record dropped;
  // an empty record (and the list unchanged) when none matches. Called locked.
  ProxyRecord findLocked(int64_t key);
  void appendLocked(ProxyRecord record);

  std::deque<ProxyRecord> records_;
  FloatVector2D sourceFrameSize_{};

 private:
  std::atomic<bool> running_{false};
  std::atomic<bool> attached_{true};
  std::atomic<bool> linked_{false};
};

// The channel of a linked target: the source records on its graph worker, the target
// takes on its own and waits up to capacity times 33 ms (at least once) for a record.
// Lock order: mutex_ is a leaf; nothing is locked while it is held.
class ProxyChannel final : public LocalProxyChannel {
 public:
  explicit ProxyChannel(int32_t capacity) : capacity_(capacity) {}

  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }
  // A flushed frame closes the channel instead of recording.
  void record(const Frame& frame) override;
  ProxyRecord take(const Frame& frame) override;
  void close() override;
  void reopen() override;
  void clear() override;
  void setSourceFrameSize(FloatVector2D size) override;
  FloatVector2D sourceFrameSize() override;

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  bool closed_ = false;
  int32_t capacity_;
};

// One side of the link between two contexts. A source (before its warp node) records
// the shared entries of each frame into its target's channel; a target (first in its
// delayed chain) takes the record of the same moment and merges the accepted entries
// into its frame.
class ProxyFilter final : public ProxyNode {
 public:
  // capacity: the main graph latency for a source, twice it for a target.
  explicit ProxyFilter(int32_t capacity);
  // A source's channel is closed and left without target; a target's channel is left
  // without source, so neither side can reach the other any more.
  ~ProxyFilter() override;

  // Bit 0 of the proxy-target word accepts the tracker and zoom slots, bit 1 the
  // correction warp; -1 (every bit) accepts all slots, like an empty list.
  void addAcceptedTags(uint32_t proxyTargetWord);
  const std::vector<int32_t>& acceptedTags() const { return acceptedTags_; }

  Frame apply(Frame frame) override;
  void flush() override;

  void setRunning(bool on) override { channel()->setRunning(on); }
  bool isRunning() { return channel()->isRunning(); }
  void closeChannel() override { channel()->close(); }
  void reopenChannel() override { channel()->reopen(); }
  // The target gets a waiting channel of its capacity; a null target unlinks.
  void connect(ProxyNode* target) override;

  ProxyMode mode();
  int32_t capacity() const { return capacity_; }
  size_t pendingRecords() { return channel()->recordCount(); }

 private:
  std::shared_ptr<LocalProxyChannel> channel();
  std::shared_ptr<LocalProxyChannel> peerChannel();
  bool accepts(int32_t slot) const;
  // The entry as the target's frame size wants it; a new value goes to the header.
  MetaValue* rescaled(int32_t slot, MetaValue* value, FrameHeader* header, FloatVector2D frameSize,
                      FloatVector2D sourceSize) const;
  Frame receive(Frame frame, LocalProxyChannel& channel);

  const int32_t capacity_;
  std::vector<int32_t> acceptedTags_;
  // Guards the two channel handles only; never held while a channel waits.
  std::mutex linkMutex_;
  std::shared_ptr<LocalProxyChannel> channel_;
  std::shared_ptr<LocalProxyChannel> peerChannel_;
  // The record table a frame took over, held until the frame has been counted.
  Ref<Meta> heldMeta_;
};

}  // namespace stelmar
