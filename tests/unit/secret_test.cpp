#include "core/secret.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
// The memory this process holds locked, in kB.
long LockedKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmLck:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
}

TEST(Secret, APasswordsPagesStayInMemoryWhileItLives)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer takes mlock over and locks nothing";
#endif
    long before = LockedKb();
    {
        Secret password("パスワード");
        Secret copy = password;
        EXPECT_GE(LockedKb(), before + 8) << "two pages of their own, locked";
        EXPECT_TRUE(copy == password);
        EXPECT_FALSE(copy == Secret("パスワーl"));
        copy.clear();
        EXPECT_TRUE(copy.empty());
        EXPECT_NE(copy.data(), nullptr);  // an empty password is still a password to the key derivation
    }
    EXPECT_EQ(LockedKb(), before);
}
