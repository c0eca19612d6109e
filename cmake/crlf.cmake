# Copies a text file with CR LF line ends, as Win32 readers expect:
#   cmake -DIN=from -DOUT=to -P crlf.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
