/*
 * Implements the registry key interface over a tree of nodes in memory, so that code using it can
 * be tested without a real registry. Keys are light handles: opening a subkey walks the path and
 * returns a new handle on the same shared node, so a write through one handle is seen by the
 * others. One fault record is passed on to every key opened, and changing it makes calls fail from
 * then on.
 */
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "settings/registry_key.h"

namespace settings::testing {

// Data is the raw bytes. Strings written by SetStringValue include their terminating zero.
struct TMemoryValue {
  TValueKind Kind = TValueKind::String;
  std::vector<std::uint8_t> Data;
};

// A registry tree held in memory.
struct TMemoryNode {
  // Shared ownership lets an open key and a test hold the same node. Names must match exactly,
  // including case.
  std::map<std::string, std::shared_ptr<TMemoryNode>> SubKeys;
  std::map<std::string, TMemoryValue> Values;
  bool FullAccess = true;  // false: opening it for full access is refused
};

// What the tree refuses, to reach each failure of the store.
struct TMemoryFaults {
  // Compared with the whole path as passed to CreateSubKey, not with its parts.
  std::set<std::string> CreateRefused;  // key paths that cannot be created
  bool ValueGrowsBeforeRead = false;    // the data no longer fits when read
  bool SetRefused = false;
};

class TMemoryKey final : public IRegistryKey {
 public:
  // The node must not be null, as the methods use it unchecked.
  TMemoryKey(std::shared_ptr<TMemoryNode> node, std::shared_ptr<TMemoryFaults> faults)
      : FNode(std::move(node)), FFaults(std::move(faults)) {}

  bool CreateSubKey(std::string_view path) override {
    // Checked before any node is made, so a refused path leaves the tree unchanged.
    if (FFaults->CreateRefused.contains(std::string(path))) {
      return false;
    }
    std::shared_ptr<TMemoryNode> node = FNode;
    for (const std::string& part : Split(path)) {
      // A reference to the map's own slot, so filling it below links the new node into the tree.
      // Existing nodes are kept, and creating a path twice succeeds.
      std::shared_ptr<TMemoryNode>& child = node->SubKeys[part];
      if (!child) {
        child = std::make_shared<TMemoryNode>();
      }
      node = child;
    }
    return true;
  }

  std::unique_ptr<IRegistryKey> OpenSubKey(std::string_view path) override {
    std::shared_ptr<TMemoryNode> node = Find(path);
    // Missing and refused look alike to the caller. Only the last node's FullAccess counts, not
    // that of the nodes on the way.
    if (!node || !node->FullAccess) {
      return nullptr;
    }
    return std::make_unique<TMemoryKey>(node, FFaults);
  }

  std::optional<TValueInfo> QueryValueInfo(std::string_view name) override {
    const auto it = FNode->Values.find(std::string(name));
    if (it == FNode->Values.end()) {
      return std::nullopt;
    }
    // The size is in bytes and includes a stored terminator: "ab" reports 3.
    return TValueInfo{it->second.Kind, static_cast<std::uint32_t>(it->second.Data.size())};
  }

  std::optional<std::vector<std::uint8_t>> ReadValueData(std::string_view name,
                                                         std::uint32_t size) override {
    const auto it = FNode->Values.find(std::string(name));
    // Data larger than the size the caller allows fails as a whole and is not cut short. Only the
    // two string kinds can be read.
    if (it == FNode->Values.end() || FFaults->ValueGrowsBeforeRead ||
        it->second.Data.size() > size ||
        (it->second.Kind != TValueKind::String && it->second.Kind != TValueKind::ExpandString)) {
      return std::nullopt;
    }
    return it->second.Data;
  }

  bool SetStringValue(std::string_view name, std::string_view text) override {
    if (FFaults->SetRefused) {
      return false;
    }
    // Creates the value or replaces an existing one, whatever its kind was.
    TMemoryValue& value = FNode->Values[std::string(name)];
    value.Kind = TValueKind::String;
    value.Data.assign(text.begin(), text.end());
    value.Data.push_back(0);
    return true;
  }

  // The node at a path below this key, or null.
  std::shared_ptr<TMemoryNode> Find(std::string_view path) const {
    std::shared_ptr<TMemoryNode> node = FNode;
    for (const std::string& part : Split(path)) {
      const auto it = node->SubKeys.find(part);
      if (it == node->SubKeys.end()) {
        return nullptr;
      }
      node = it->second;
    }
    return node;
  }

 private:
  // Splits at backslashes and keeps empty parts. For ab\c the first part ends at 2, the next
  // starts at 3 and ends at 4, and start becomes 5, past the size. An empty path gives one empty
  // part, so Find looks for a subkey with an empty name and does not return this key's own node.
  static std::vector<std::string> Split(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
      // find returns npos after the last backslash; min turns that into the end of the path.
      const std::size_t end = std::min(path.find('\\', start), path.size());
      parts.emplace_back(path.substr(start, end - start));
      start = end + 1;
    }
    return parts;
  }

  std::shared_ptr<TMemoryNode> FNode;
  std::shared_ptr<TMemoryFaults> FFaults;
};

}  // namespace settings::testing
