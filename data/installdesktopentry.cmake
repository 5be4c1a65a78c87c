# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# Part of the install (cmake --install, CPack): writes the menu entry from its template into the
# install tree, its Path= naming the chime's folder under the prefix this install really uses. That
# prefix is known only now: `cmake --install --prefix` and CPack (/usr) may differ from the one
# configured. The install code sets desktop_entry_template, desktop_entry_file and sound_dir, the
# last two relative to the prefix (or absolute).

cmake_path(ABSOLUTE_PATH desktop_entry_file BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
cmake_path(ABSOLUTE_PATH sound_dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
set(destination "$ENV{DESTDIR}${desktop_entry_file}")
message(STATUS "Installing: ${destination}")
configure_file("${desktop_entry_template}" "${destination}" @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Listed with the files that install() copies, so install_manifest.txt (the README's uninstall) has it.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}")
