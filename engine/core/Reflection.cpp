/*
 * Answers lookups of registered types, enumerations, fields and operations, and spells out the
 * JSON path of the value being read. A lookup that misses returns null or nullopt instead of
 * throwing. The registry owns each TypeInfo through types_, while its name and type maps hold
 * plain pointers into that list.
 */
#include "engine/core/Reflection.h"

#include <fmt/format.h>

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const auto& field : fields) {
        if (field.name == fieldName) return &field;
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName) const {
    for (const auto& op : operations) {
        if (op.name == operationName) return &op;
    }
    return nullptr;
}

std::optional<int> EnumInfo::ValueOf(std::string_view valueName) const {
    for (const auto& [name, value] : values) {
        if (name == valueName) return value;
    }
    return std::nullopt;
}

std::optional<std::string> EnumInfo::NameOf(int value) const {
    // When two names share a number, the one listed first wins.
    for (const auto& [name, v] : values) {
        if (v == value) return name;
    }
    return std::nullopt;
}

std::string EnumInfo::Listing() const {
    std::string listing;
    for (const auto& [name, value] : values) {
        if (!listing.empty()) listing += ", ";
        listing += name + " (" + std::to_string(value) + ")";
    }
    return listing;
}

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto found = byName_.find(std::string(name));
    return found == byName_.end() ? nullptr : found->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto found = byType_.find(type);
    return found == byType_.end() ? nullptr : found->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    auto found = enums_.find(type);
    // Map elements stay put when the table rehashes, so this pointer survives later registrations.
    return found == enums_.end() ? nullptr : &found->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> all;
    // Registration order, since Register appends to types_.
    for (const auto& t : types_)
        all.push_back(t.get());
    return all;
}

std::string ReadContext::Path() const {
    std::string path;
    for (const auto& part : path_) {
        // An index part joins without a dot: "objects", "[0]", "name" give objects[0].name.
        if (!path.empty() && part.front() != '[') path += '.';
        path += part;
    }
    return path;
}

}  // namespace engine
