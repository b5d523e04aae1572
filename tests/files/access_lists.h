#pragma once
// Access control lists as the system stores them (the extended attributes
// "system.posix_acl_access" and "system.posix_acl_default"), made by a test without setfacl: a
// version, then entries of a tag, permissions and an id, little-endian.

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "files/replacers.h"

namespace quellsim::test {

// The stored form of a list: the owner's entry (rwx), named users, the owning group's entry, named
// groups, the mask and the others' entry.
inline std::vector<unsigned char> aclBytes(unsigned groupObj, const std::vector<replacement::AclEntry>& named,
                                           unsigned mask, unsigned other = 5) {
    using Kind = replacement::AclEntry::Kind;
    std::vector<unsigned char> bytes;
    const auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const auto entry = [&](unsigned tag, unsigned perms, std::uint32_t id) {
        put(tag, 2);
        put(perms, 2);
        put(id, 4);
    };
    put(2, 4);
    entry(0x01, 7, 0xffffffff);
    for (const replacement::AclEntry& e : named)
        if (e.kind == Kind::User)
            entry(0x02, e.perms, e.id);
    entry(0x04, groupObj, 0xffffffff);
    for (const replacement::AclEntry& e : named)
        if (e.kind == Kind::Group)
            entry(0x08, e.perms, e.id);
    entry(0x10, mask, 0xffffffff);
    entry(0x20, other, 0xffffffff);
    return bytes;
}

// Gives `path` the list (`defaults`: the list its new files inherit, for a folder); false where the
// file system keeps none.
inline bool setAcl(const std::filesystem::path& path, const std::vector<unsigned char>& bytes,
                   bool defaults = false) {
    return ::setxattr(path.c_str(), defaults ? "system.posix_acl_default" : "system.posix_acl_access",
                      bytes.data(), bytes.size(), 0) == 0;
}

// The access control list of `path` in the system's stored form; empty where it has none.
inline std::vector<unsigned char> storedList(const std::filesystem::path& path) {
    std::vector<unsigned char> bytes(1024);
    const ssize_t n = ::lgetxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size());
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

// The users and groups the access control list of `path` names, with what each is let do.
inline std::vector<replacement::AclEntry> namedIn(const std::filesystem::path& path) {
    const std::vector<unsigned char> bytes = storedList(path);
    const auto acl = replacement::aclFromBytes(bytes.data(), bytes.size());
    return bytes.empty() || !acl ? std::vector<replacement::AclEntry>{} : acl->named;
}

// The mode bits of `path`, its set-ID and sticky bits among them (07777 where it cannot be looked at).
inline mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

} // namespace quellsim::test
