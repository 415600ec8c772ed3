#pragma once
// Base of the data assets (meshes, materials, textures, audio clips). Components share an asset rather
// than own it: it lives as long as the last component or list that holds it, so a clone keeps the
// material of its original even after the original is gone. Assets are made only through their
// Create functions, so every asset can be shared from a plain pointer.

#include <memory>
#include <string>

#include "platform/core/Object.h"

namespace engine {

class Asset : public Object, public std::enable_shared_from_this<Asset> {
 protected:
  Asset() = default;
  explicit Asset(std::string name) : Object(std::move(name)) {}
};

// The owning handle of an asset given by pointer; null for null.
template <class T>
std::shared_ptr<T> ShareAsset(T* asset) {
  if (!asset) return nullptr;
  return std::static_pointer_cast<T>(static_cast<Asset*>(asset)->shared_from_this());
}

}  // namespace engine
