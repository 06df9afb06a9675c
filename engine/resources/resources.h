#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace engine {

class World;

// Loads resources by path under one resources root. A load that finds nothing returns
// empty and never throws into game code; a refused path is logged with the reason.
// Loaded assets are cached per type and path for the life of the world.
class Resources {
 public:
  static Resources& Of(World& world);

  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& Root() const { return root_; }

  // Whether some files of the root are still on their way (a web page fetches the ones that
  // its first frames do not need after those frames); none by default. An asset whose file
  // is missing while they are may stand in for it (see AudioClip::Arriving) instead of being
  // a fault; a cached stand-in is loaded again by the first Load after they have come.
  void SetArrivingCheck(std::function<bool()> arriving) { arriving_ = std::move(arriving); }
  bool FilesArriving() const { return arriving_ && arriving_(); }

  // Whether the texts' font is still on its way (a web page's first package holds only the
  // splash's glyphs and fetches the rest while the splash shows); never by default. Nothing
  // but the splash may draw texts until it has come.
  void SetFontArrivingCheck(std::function<bool()> arriving) {
    font_arriving_ = std::move(arriving);
  }
  bool FontArriving() const { return font_arriving_ && font_arriving_(); }

  // The text of "<root>/<path><extension>" for the first extension that exists.
  // `extensions` lists candidates such as ".json"; "" means the path as it is.
  std::optional<std::string> ReadText(std::string_view path,
                                      std::initializer_list<std::string_view> extensions) const;
  // The file that ReadText would read, if any (for messages and binary loads).
  std::optional<std::filesystem::path> Locate(
      std::string_view path, std::initializer_list<std::string_view> extensions) const;

  // Asset types provide `static std::shared_ptr<T> LoadAsset(Resources&, const std::string& path)`
  // returning nullptr (after logging) when nothing loads.
  template <class T>
  std::shared_ptr<T> Load(std::string_view path);

  // Calls `visit` with the path and the asset of every load of a T so far (null: nothing
  // loaded), in no particular order. For tools that check what a run has loaded.
  template <class T, class Visit>
  void ForEachLoaded(const Visit& visit) const {
    for (const auto& [key, asset] : cache_) {
      if (key.type == std::type_index(typeid(T)))
        visit(key.path, std::static_pointer_cast<T>(asset));
    }
  }

  // Drops every cached asset (tools and tests).
  void ClearCache() { cache_.clear(); }
  // How many loads are cached (misses included): it stops growing once a run has met all
  // the content it will meet.
  size_t CachedCount() const { return cache_.size(); }

 private:
  std::filesystem::path root_ = "resources";
  std::function<bool()> arriving_;
  std::function<bool()> font_arriving_;
  struct Key {
    std::type_index type;
    std::string path;
    bool operator==(const Key&) const = default;
  };
  // A key to look up with: a cached asset is found without copying its path.
  struct KeyView {
    std::type_index type;
    std::string_view path;
  };
  struct KeyHash {
    using is_transparent = void;
    // The same value for a Key and a KeyView of the same type and path.
    size_t operator()(const KeyView& k) const {
      return std::hash<std::string_view>()(k.path) ^ (k.type.hash_code() * 31u);
    }
    size_t operator()(const Key& k) const { return (*this)(KeyView{k.type, k.path}); }
  };
  struct KeyEqual {
    using is_transparent = void;
    static KeyView View(const Key& k) { return KeyView{k.type, k.path}; }
    static KeyView View(const KeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const KeyView x = View(a);
      const KeyView y = View(b);
      return x.type == y.type && x.path == y.path;
    }
  };
  std::unordered_map<Key, std::shared_ptr<void>, KeyHash, KeyEqual> cache_;
};

template <class T>
std::shared_ptr<T> Resources::Load(std::string_view path) {
  auto it = cache_.find(KeyView{std::type_index(typeid(T)), path});
  if (it != cache_.end()) {
    auto cached = std::static_pointer_cast<T>(it->second);
    if constexpr (requires(const T& asset) { asset.Arriving(); }) {
      // A stand-in for a file that was still on its way: once the files are in, look again.
      if (cached && cached->Arriving() && !FilesArriving()) {
        cached = T::LoadAsset(*this, it->first.path);
        it->second = cached;
      }
    }
    return cached;
  }
  Key key{std::type_index(typeid(T)), std::string(path)};
  std::shared_ptr<T> loaded = T::LoadAsset(*this, key.path);
  // Misses are cached too, so a missing file is looked up and logged once.
  cache_.emplace(std::move(key), loaded);
  return loaded;
}

}  // namespace engine
