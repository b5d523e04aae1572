#pragma once
// The system's user and group databases as a test says them: while a UserDatabase lives, the files
// /etc/passwd and /etc/group that the test process and the programs it starts read are files of
// the test's own, bound over the real ones in a mount namespace of the process's own, so that which
// groups a user is in is what the test says, and changes when it says so. Not made (made() false)
// where the test is not root or the files cannot be bound.

#include <sched.h>
#include <sys/mount.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace quellsim::test {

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
        : folder_(std::move(folder)), people_(std::move(people)), groups_(std::move(groups)) {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        std::filesystem::create_directories(folder_);
        write();
        made_ = ::mount(passwd().c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) == 0;
        if (made_ && ::mount(group().c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0) {
            ::umount2("/etc/passwd", MNT_DETACH);
            made_ = false;
        }
    }
    ~UserDatabase() {
        if (made_) {
            ::umount2("/etc/group", MNT_DETACH);
            ::umount2("/etc/passwd", MNT_DETACH);
        }
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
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
    std::filesystem::path passwd() const { return folder_ / "passwd"; }
    std::filesystem::path group() const { return folder_ / "group"; }
    // Written in place: a file bound over another stays bound only while it is the same file.
    void write() const {
        std::ofstream users(passwd(), std::ios::trunc);
        users << "root:x:0:0:root:/root:/bin/sh\n";
        for (const Person& p : people_)
            users << p.name << ":x:" << p.uid << ':' << p.gid << "::/nonexistent:/usr/sbin/nologin\n";
        std::ofstream groups(group(), std::ios::trunc);
        groups << "root:x:0:\n";
        for (const Group& g : groups_) {
            groups << g.name << ":x:" << g.gid << ':';
            for (std::size_t i = 0; i < g.members.size(); ++i)
                groups << (i ? "," : "") << g.members[i];
            groups << '\n';
        }
    }

    std::filesystem::path folder_;
    std::vector<Person> people_;
    std::vector<Group> groups_;
    bool made_ = false;
};

} // namespace quellsim::test
