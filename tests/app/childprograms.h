#pragma once
// The child programs of the app tests (roles "typing", "first-user", "second-user") and the
// texts they type.
namespace kelpo::test {

inline constexpr const char* kTypedText = "набрано до сигнала";
inline constexpr const char* kFirstUsersFile = "Дело первого пользователя";
inline constexpr const char* kSecondUsersFile = "Дело второго пользователя";

}  // namespace kelpo::test
