/*
 * Supplies a clip's frames one at a time, either from a folder of images or from one raw NV12
 * file. The constructors do the checks that need no pixels: they list and sort the folder, or
 * divide the file's size by the size of a frame, so frameCount is known before the first call of
 * next. Each next then loads the frame at index_ and advances only once that has succeeded. Bad
 * input leaves as InputError from either stage.
 */
#include "FrameSources.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "InputError.h"

namespace fs = std::filesystem;

namespace {

std::string sizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Natural order: runs of digits compare by their number, the rest by its characters,
// so frame 9 comes before frame 10 however the camera padded its numbers. Names the
// same by that order (007 and 7) keep their plain order, so the order is total.
bool naturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      size_t endA = i, endB = j;
      while (endA < a.size() && isDigit(a[endA])) ++endA;
      while (endB < b.size() && isDigit(b[endB])) ++endB;
      // Without leading zeros, a longer run is the larger number; runs of one length
      // compare digit by digit, and no run is ever converted, however long.
      size_t startA = i, startB = j;
      while (startA + 1 < endA && a[startA] == '0') ++startA;
      while (startB + 1 < endB && b[startB] == '0') ++startB;
      // 10 against 9 is decided here, two digits against one, and so is 010 against 9 because the
      // zero was stepped over. The loops above stop at the last digit, so 000 still counts as 0.
      if (endA - startA != endB - startB) return endA - startA < endB - startB;
      const int order = a.compare(startA, endA - startA, b, startB, endB - startB);
      if (order != 0) return order < 0;
      i = endA;
      j = endB;
    } else {
      // Compared as unsigned, so bytes above 127, as in UTF-8 names, sort after ASCII even where
      // char is signed.
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  if (i == a.size() && j == b.size()) return a < b;
  // One name ran out first and leads, as clip does before clip2.
  return i == a.size();
}

class FolderSource : public FrameSource {
 public:
  explicit FolderSource(const std::string& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) throw InputError(folder + ": no such folder");
    // A failed step sets error and ends the loop. The check after the loop then reports it, or a
    // half-read folder would pass as a shorter clip.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      // A separate code, so an entry whose type cannot be read is skipped instead of ending the
      // scan.
      std::error_code kind;
      if (!it->is_regular_file(kind)) continue;
      std::string extension = it->path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (extension == ".png" || extension == ".jpg" || extension == ".jpeg") files_.push_back(it->path().string());
    }
    if (error) throw InputError(folder + ": " + error.message());
    if (files_.empty()) throw InputError(folder + ": no PNG or JPEG frames in the folder");
    // Directory iteration has no defined order, so the order of the frames rests on this sort
    // alone.
    std::sort(files_.begin(), files_.end(), [](const std::string& a, const std::string& b) {
      return naturalLess(fs::path(a).filename().string(), fs::path(b).filename().string());
    });
  }

  bool next(Nv12Image& frame) override {
    if (index_ >= files_.size()) return false;
    const std::string& file = files_[index_];
    std::string reason;
    if (!loadImageFile(file, frame, reason)) throw InputError(file + ": " + reason);
    if (index_ == 0) {
      width_ = frame.width;
      height_ = frame.height;
    } else if (frame.width != width_ || frame.height != height_) {
      throw InputError(file + ": the frame is " + sizeText(frame.width, frame.height) + ", but the clip's frames are " +
                       sizeText(width_, height_) + " (" + files_.front() + ")");
    }
    ++index_;
    return true;
  }

  size_t frameCount() const override { return files_.size(); }

 private:
  std::vector<std::string> files_;
  size_t index_ = 0;
  int width_ = 0;
  int height_ = 0;
};

class Nv12FileSource : public FrameSource {
 public:
  Nv12FileSource(const std::string& path, int width, int height) : path_(path), width_(width), height_(height) {
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    if (error) throw InputError(path + ": " + error.message());
    // Widened before multiplying, so the product is not limited to int. A 1920 x 1080 frame has
    // 2073600 luma and 1036800 chroma bytes, 3110400 in all. Both sides must be above zero, or the
    // next line divides by zero.
    frameBytes_ = static_cast<uintmax_t>(width) * static_cast<uintmax_t>(height) * 3 / 2;
    count_ = static_cast<size_t>(size / frameBytes_);
    if (size % frameBytes_ != 0) {
      throw InputError(path + ": " + std::to_string(size) + " bytes is not a whole number of " +
                       sizeText(width, height) + " NV12 frames (" + std::to_string(frameBytes_) + " bytes each)");
    }
    // An empty file passes the remainder test, since 0 is a multiple of the frame size, so it is
    // turned away here.
    if (count_ == 0) throw InputError(path + ": the file holds no frame");
    // Opened last, so a throw from the checks above leaves no handle open. The destructor runs
    // only for a fully built object and therefore never meets a null file_.
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) throw InputError(path + ": " + std::strerror(errno));
  }
  ~Nv12FileSource() override { std::fclose(file_); }
  Nv12FileSource(const Nv12FileSource&) = delete;
  Nv12FileSource& operator=(const Nv12FileSource&) = delete;

  bool next(Nv12Image& frame) override {
    if (index_ >= count_) return false;
    // Even sizes: the file's rows are exactly the image's rows.
    frame = Nv12Image::blank(width_, height_);
    // The file can have changed since it was measured. ferror tells a failed read, which has an
    // errno text, from a file that ended early.
    if (std::fread(frame.bytes.data(), 1, frame.bytes.size(), file_) != frame.bytes.size()) {
      throw InputError(path_ + ": frame " + std::to_string(index_) + " could not be read" +
                       (std::ferror(file_) ? std::string(" (") + std::strerror(errno) + ")" : std::string()));
    }
    ++index_;
    return true;
  }

  size_t frameCount() const override { return count_; }

 private:
  std::string path_;
  int width_;
  int height_;
  std::FILE* file_ = nullptr;
  uintmax_t frameBytes_ = 0;
  size_t count_ = 0;
  size_t index_ = 0;
};

}  // namespace

std::unique_ptr<FrameSource> openFrameFolder(const std::string& folder) { return std::make_unique<FolderSource>(folder); }

std::unique_ptr<FrameSource> openNv12File(const std::string& path, int width, int height) {
  return std::make_unique<Nv12FileSource>(path, width, height);
}
