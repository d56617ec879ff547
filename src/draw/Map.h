#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "base/Vector.h"
#include "draw/Image.h"
#include "draw/ParameterMap.h"

namespace stelmar {

struct FloatTransform3D;

// The type an array parameter is stored under when its elements have no uniform form.
struct UnsupportedVectorParameter {};

// A drawing pass that a draw state can name instead of the context's default: on the
// GPU a shader program over a quad whose named parameters become its uniforms. CPU
// rasters ignore maps. Maps are owned by the code that draws with them.
class Map {
 public:
  Map() : parameters_(ParameterMap::create()) {}
  virtual ~Map() = default;
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  // An object parameter. An image is held (one reference) until the key is set again,
  // cleared or the map is freed: a draw may run after its creator let go of it. Other
  // objects are plain references that their owner keeps alive while the map may use
  // them. Images are stored under the type Image whatever the pointer's static type.
  template <typename T>
    requires std::is_class_v<T>
  void setParameter(std::string_view key, T* object) {
    using Plain = std::remove_const_t<T>;
    if constexpr (std::is_base_of_v<Image, Plain>) {
      setImageParameter(key, static_cast<Image*>(const_cast<Plain*>(object)));
    } else if constexpr (isVector<Plain>::value && !isUniformVector<Plain>()) {
      parameters_->set(key, const_cast<Plain*>(object), false, std::type_index(typeid(UnsupportedVectorParameter)),
                       nullptr);
    } else {
      parameters_->set(key, const_cast<Plain*>(object), false, std::type_index(typeid(T)), nullptr);
    }
  }
  // A null image clears the key.
  void setImageParameter(std::string_view key, Image* image) {
    if (image == nullptr) {
      clearParameter(key);
      return;
    }
    const ParameterEntry* entry = parameters_->find(key);
    if (entry != nullptr && entry->owned() && entry->value() == image) return;
    image->increment();
    parameters_->set(key, image, true, std::type_index(typeid(Image)),
                     [](void* held) { static_cast<Image*>(held)->decrement(); });
  }
  // Removes the key and frees what it held; an unknown key changes nothing.
  void clearParameter(std::string_view key) { parameters_->remove(key); }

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
  template <typename T>
  struct isVector : std::false_type {};
  template <typename U>
  struct isVector<Vector<U>> : std::true_type {};
  template <typename T>
  static constexpr bool isUniformVector() {
    return std::is_same_v<T, Vector<int32_t>> || std::is_same_v<T, Vector<float>>;
  }

  std::unique_ptr<ParameterMap> parameters_;
};

}  // namespace stelmar
