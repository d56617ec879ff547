/*
 * Stores the stabilized frames, either as numbered PNG files in a folder or back to back in one
 * raw NV12 file. The constructors create the folder or the file, so an unusable destination fails
 * before any frame is written, and a failed write throws std::runtime_error with the path. Apart
 * from the writers, a scan of the folder counts the frames already there; it has to run before the
 * writing starts, or it would count the new ones too.
 */
#include "FrameWriters.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

class PngFolderWriter : public FrameWriter {
 public:
  explicit PngFolderWriter(const std::string& folder) : folder_(folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw std::runtime_error(folder + ": cannot create the folder (" + error.message() + ")");
  }

  void write(size_t index, const Nv12Image& frame) override {
    // Room for the longest name: 6 characters of prefix, 20 digits of a 64-bit index, 4 of suffix
    // and the terminator make 31.
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05zu.png", index);
    const std::string path = (fs::path(folder_) / name).string();
    std::string reason;
    if (!writePng(path, frame, reason)) throw std::runtime_error(path + ": cannot write (" + reason + ")");
  }

  std::string describe() const override { return folder_ + "/frame_NNNNN.png"; }

 private:
  std::string folder_;
};

class Nv12FileWriter : public FrameWriter {
 public:
  explicit Nv12FileWriter(const std::string& path) : path_(path) {
    // Opening with "wb" empties a file that already exists.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) throw std::runtime_error(path + ": cannot create (" + std::strerror(errno) + ")");
  }
  ~Nv12FileWriter() override { std::fclose(file_); }
  Nv12FileWriter(const Nv12FileWriter&) = delete;
  Nv12FileWriter& operator=(const Nv12FileWriter&) = delete;

  // The index goes unused: a frame's place in the file is the order of the calls.
  void write(size_t, const Nv12Image& frame) override {
    // An odd width shows as a stride one larger, 6 for a width of 5, and the padding byte would
    // end up in the packed file.
    if (frame.stride != frame.width || frame.height % 2 != 0) {
      throw std::runtime_error(path_ + ": raw NV12 output needs an even frame size, not " +
                               std::to_string(frame.width) + " x " + std::to_string(frame.height));
    }
    // The flush pushes stdio's buffer out now, so a full disk is reported with this frame and not
    // at close.
    if (std::fwrite(frame.bytes.data(), 1, frame.bytes.size(), file_) != frame.bytes.size() ||
        std::fflush(file_) != 0) {
      throw std::runtime_error(path_ + ": cannot write (" + std::strerror(errno) + ")");
    }
  }

  std::string describe() const override { return path_; }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace

EarlierFrames earlierFrames(const std::string& folder, size_t frames) {
  EarlierFrames earlier;
  std::error_code error;
  // A folder that does not exist sets error at once, and both counts stay 0.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // frame_ and five digits or more, the names the writer gives, and nothing else.
    const std::string name = it->path().filename().string();
    constexpr size_t kPrefix = 6, kSuffix = 4;
    // The length is tested first, so the subtraction for the suffix cannot wrap. The shortest
    // match has 15 characters, as frame_00012.png.
    if (name.size() < kPrefix + 5 + kSuffix || name.compare(0, kPrefix, "frame_") != 0 ||
        name.compare(name.size() - kSuffix, kSuffix, ".png") != 0) {
      continue;
    }
    const std::string digits = name.substr(kPrefix, name.size() - kPrefix - kSuffix);
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    // For a clip of 100 frames, frame_00099.png adds to count alone and frame_00100.png to beyond
    // as well. The length test below comes before stoull, which would throw on a number too large
    // for it.
    ++earlier.count;
    // More digits than an index has are past any clip.
    if (digits.size() > 15 || std::stoull(digits) >= frames) ++earlier.beyond;
  }
  return earlier;
}

std::unique_ptr<FrameWriter> pngFolderWriter(const std::string& folder) {
  return std::make_unique<PngFolderWriter>(folder);
}

std::unique_ptr<FrameWriter> nv12FileWriter(const std::string& path) { return std::make_unique<Nv12FileWriter>(path); }
