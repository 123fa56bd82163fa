/* The C host's way to a plug-in: load it by path, bind an export by name. */
#ifndef SDK_HOST_LIBRARY_H
#define SDK_HOST_LIBRARY_H

/* The loaded library, or NULL. */
void* OpenPlugin(const char* path);
/* The export named `name`, or NULL. */
void (*BindExport(void* library, const char* name))(void);

#endif
