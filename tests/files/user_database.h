#pragma once
// The system's user and group databases as a test says them: while a UserDatabase lives, the
// /etc that the test process and the programs it starts see is a folder of the test's own, bound
// over the system's in a mount namespace of the process's own, so that which groups a user is in is
// what the test says, and changes when it says so. Nothing the machine does meanwhile reaches it:
// a program that adds a user renames a new /etc/passwd over the old one, which would take a file
// bound over the old one away with it, but the folder is the test's, and no one else's program
// touches it. Not made (made() false) where the test is not root, the folder cannot be bound, or
// the system does not take the test's database for its own (a cache of users outside /etc).

#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace quellsim::test {

// A folder `folder`/etc that stands for /etc in the process's mount namespace (one of its own, its
// mounts private) while this object lives: every entry of the system's /etc, through the system's
// /etc seen whole and read-only at `folder`/system, but passwd and group, which are files of the
// folder's own (passwd() and group(), written by the caller).
class PrivateEtc {
  public:
    explicit PrivateEtc(std::filesystem::path folder) : folder_(std::move(folder)) {
        namespace fs = std::filesystem;
        std::error_code ec;
        // Never the system's /etc itself, whose files the folder's removal would take.
        if (fs::weakly_canonical(etc(), ec) == "/etc" || ec)
            return;
        if (!fs::create_directories(etc(), ec) || !fs::create_directories(system(), ec))
            return;
        made_ = true;
        if (::mount("/etc", system().c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
            return;
        systemBound_ = true;
        // Read-only, so that nothing done to the folder can reach the system's files.
        if (::mount(nullptr, system().c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return;
        for (const auto& entry : fs::directory_iterator(system(), ec)) {
            const std::string name = entry.path().filename().string();
            if (name == "passwd" || name == "group")
                continue;
            // A link of the system's is made again as it is, to lead where it leads from /etc.
            if (entry.is_symlink(ec))
                fs::create_symlink(fs::read_symlink(entry.path(), ec), etc() / name, ec);
            else
                fs::create_symlink(system() / name, etc() / name, ec);
            if (ec)
                return;
        }
        std::ofstream(passwd()) << "";
        std::ofstream(group()) << "";
        bound_ = !ec && ::mount(etc().c_str(), "/etc", nullptr, MS_BIND, nullptr) == 0;
    }
    ~PrivateEtc() {
        if (!made_)
            return; // a folder of someone else's
        if (bound_)
            ::umount2("/etc", MNT_DETACH);
        // The system's /etc goes only once it is no longer seen there: its files are never removed.
        if (systemBound_ && ::umount2(system().c_str(), MNT_DETACH) != 0)
            return;
        std::error_code ec;
        std::filesystem::remove_all(etc(), ec); // links, and the folder's own files
        ::rmdir(system().c_str());
        ::rmdir(folder_.c_str());
    }
    PrivateEtc(const PrivateEtc&) = delete;
    PrivateEtc& operator=(const PrivateEtc&) = delete;
    bool bound() const { return bound_; }
    std::filesystem::path passwd() const { return etc() / "passwd"; }
    std::filesystem::path group() const { return etc() / "group"; }

  private:
    std::filesystem::path etc() const { return folder_ / "etc"; }
    std::filesystem::path system() const { return folder_ / "system"; }

    std::filesystem::path folder_;
    bool made_ = false, systemBound_ = false, bound_ = false;
};

class UserDatabase {
  public:
    struct Person {
        std::string name;
        uid_t uid;
        gid_t gid;
    };
    struct Group {
        std::string name;
        gid_t gid;
        std::vector<std::string> members; // besides those whose own group it is
    };

    UserDatabase(std::filesystem::path folder, std::vector<Person> people, std::vector<Group> groups)
        : people_(std::move(people)), groups_(std::move(groups)) {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        etc_ = std::make_unique<PrivateEtc>(std::move(folder));
        if (!etc_->bound())
            return;
        write();
        made_ = known();
    }
    UserDatabase(const UserDatabase&) = delete;
    UserDatabase& operator=(const UserDatabase&) = delete;
    bool made() const { return made_; }

    // Takes `person` out of the group `name`, as an administrator does when someone leaves a team.
    void leave(const std::string& person, const std::string& name) {
        for (Group& g : groups_)
            if (g.name == name)
                std::erase(g.members, person);
        write();
    }

    // Puts `person` in the group `name` again.
    void join(const std::string& person, const std::string& name) {
        for (Group& g : groups_)
            if (g.name == name && std::find(g.members.begin(), g.members.end(), person) == g.members.end())
                g.members.push_back(person);
        write();
    }

  private:
    void write() const {
        std::ofstream users(etc_->passwd(), std::ios::trunc);
        users << "root:x:0:0:root:/root:/bin/sh\n";
        for (const Person& p : people_)
            users << p.name << ":x:" << p.uid << ':' << p.gid << "::/nonexistent:/usr/sbin/nologin\n";
        std::ofstream groups(etc_->group(), std::ios::trunc);
        groups << "root:x:0:\n";
        for (const Group& g : groups_) {
            groups << g.name << ":x:" << g.gid << ':';
            for (std::size_t i = 0; i < g.members.size(); ++i)
                groups << (i ? "," : "") << g.members[i];
            groups << '\n';
        }
    }

    // Whether the system answers from this database: each person and group by the name it gives.
    bool known() const {
        for (const Person& p : people_) {
            const passwd* found = ::getpwnam(p.name.c_str());
            if (!found || found->pw_uid != p.uid)
                return false;
        }
        for (const Group& g : groups_) {
            const group* found = ::getgrnam(g.name.c_str());
            if (!found || found->gr_gid != g.gid)
                return false;
        }
        return true;
    }

    std::vector<Person> people_;
    std::vector<Group> groups_;
    std::unique_ptr<PrivateEtc> etc_;
    bool made_ = false;
};

} // namespace quellsim::test
