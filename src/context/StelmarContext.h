#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "debug/FeatureControls.h"
#include "pipeline/MainGraph.h"
#include "base/RefCounted.h"
#include "graph/GraphHost.h"
#include "stelmar.h"

namespace stelmar {

class CommandScript;
class Graph;
class Image;
class ImageContext;
class InputHandle;
class MainGraphHolder;
class Node;
class ProxyNode;
class Result;
class RootGraph;
class Settings;

// The host's entry into processing: one graph built from the settings, the settings
// themselves, the host's result callback and the optional command script. The kinds
// decide what each exported context function does.
class StelmarContext : public GraphHost {
 public:
  using ResultCallback = std::function<void(Result* result)>;

  // The context owns the settings from here on, also when building it fails.
  explicit StelmarContext(std::unique_ptr<Settings> settings);
  // Frees the graph when the context owns it, then the command script, then the
  // settings, so no node outlives the settings it reads.
  ~StelmarContext() override;

  // Sets the proxy node running when there is one.
  virtual void start();
  virtual void stop() {}
  // Flushes the graph with the proxy channel closed meanwhile.
  virtual void flush();
  // Frees the input and answers a placeholder of status 1.
  virtual Ref<Result> process(std::unique_ptr<InputHandle> input);
  // Raises "StelmarContext::send unimplemented!".
  virtual void send(std::unique_ptr<InputHandle> input);
  // Runs the input's commands, pushes its frame through the graph and frees it.
  void pushInput(std::unique_ptr<InputHandle> input);
  // The call hands one count of the image over; the base gives it back at once.
  virtual void preregisterInput(Image* image);
  virtual void preregisterOutput(Image* image);
  virtual void invalidateBuffers() {}
  // Safe while results are being delivered: a delivery uses the callback it finds.
  virtual void setResultCallback(ResultCallback callback);
  // The host's function gets each result and NULL.
  void registerCallback(stelmar_result_callback callback);
  virtual void flushGraph() {}

  // Raises when the calling thread is one on which the operation would wait for
  // itself (the context's own workers, where the result callback runs).
  virtual void checkCaller(const char* operation) const { (void)operation; }

  CommandScript* commandScript() const { return commandScript_.get(); }
  RootGraph* rootGraph() const;
  Settings& settings() const { return *settings_; }
  MainGraphHolder* mainGraphHolder() const;
  Node* trackerNode() const;
  Node* autoZoomNode() const;
  // The main graph's proxy node, or none.
  ProxyNode* proxyNode() const;
  bool hasResultCallback() const { return hasResultCallback_.load(); }
  int32_t frameCount() const { return frameCounter_; }

  // White corner marks of the stabilizer's crop box for a frame of width x height with
  // the factor as zoom (the largest box of the output's shape times the crop factor and
  // the factor; an output without size has the frame's shape), each two arms of 5 % of
  // the width, and with the cross flag a centre cross.
  void drawCropMarks(Image* image, int32_t width, int32_t height, bool withCross, float factor,
                     FloatVector2D outputSize = {}) const;

  // Builds the graph of the settings on the image context.
  static Graph* buildGraph(Settings& settings, ImageContext* imageContext, const StageMaker& warpStage = {});
  // The proxy link of stelmar_context_set_proxy.
  static void setProxy(StelmarContext& target, StelmarContext& source);

 protected:
  // Stores the graph and reads the command script the settings name.
  void init(Graph* graph, bool ownsGraph);
  void initFromSettings(ImageContext* imageContext) { init(buildGraph(*settings_, imageContext), true); }

  // Hands a completed result to the callback, if any, and then gives up the context's
  // hold on it; a caller of process keeps its own. Without callback a result nobody
  // else holds (one made by send) is dropped, with a warning the first time.
  void deliverResult(Ref<Result> result, bool fromSend);

  CommandTargets commandTargets() const;

  int32_t frameCounter_ = 0;

 private:
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<CommandScript> commandScript_;
  bool ownsGraph_ = false;
  // Guards resultCallback_ only; taken alone, never while calling the callback.
  mutable std::mutex callbackMutex_;
  ResultCallback resultCallback_;
  std::atomic<bool> hasResultCallback_{false};
  std::atomic<bool> warnedUnheldResult_{false};
};

}  // namespace stelmar
