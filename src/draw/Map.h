#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "draw/ParameterMap.h"

namespace stelmar {

class Image;
struct FloatTransform3D;

// A drawing pass that a draw state can name instead of the context's default: on the
// GPU a shader program over a quad whose named parameters become its uniforms. CPU
// rasters ignore maps. Maps are owned by the code that draws with them.
class Map {
 public:
  Map() : parameters_(ParameterMap::create()) {}
  virtual ~Map() = default;
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  // An object parameter: the map keeps a plain reference and never frees it, so its
  // owner keeps it alive while the map may use it.
  template <typename T>
    requires std::is_class_v<T>
  void setParameter(std::string_view key, T* object) {
    parameters_->set(key, const_cast<std::remove_const_t<T>*>(object), false, std::type_index(typeid(T)), nullptr);
  }

  // A plain value, copied into a box the map owns; the box is freed when the key is set
  // again or the map is freed.
  template <typename T>
    requires(!std::is_pointer_v<T>)
  void setParameter(std::string_view key, const T& value) {
    parameters_->set(key, new T(value), true, std::type_index(typeid(T)),
                     [](void* box) { delete static_cast<T*>(box); });
  }

  // The stored object reference or box; null when the key was never set.
  void* getParameter(std::string_view key) const {
    const ParameterEntry* entry = parameters_->find(key);
    return entry != nullptr ? entry->value() : nullptr;
  }
  const ParameterEntry* getParameterEntry(std::string_view key) const { return parameters_->find(key); }

  void forEachParameter(const ParameterMap::Callback& callback) const { parameters_->forEach(callback); }
  const ParameterMap& parameters() const { return *parameters_; }

  // Prepares the pass for one draw of inputImage with the vertex and texture-coordinate
  // transforms the GPU draw derives from its draw state.
  virtual void use(Image* inputImage, const FloatTransform3D& transform, const FloatTransform3D& textureTransform) = 0;

 private:
  std::unique_ptr<ParameterMap> parameters_;
};

}  // namespace stelmar
