# Our own code builds warning-free on both toolchains. Third-party headers come
# in as system includes, so their warnings do not count.
add_compile_options(-Wall -Wextra -Wpedantic -Werror)
