# The USB-DMX plug-ins (interface frames, DMX USB Pro, Open DMX USB) on their shared transport; included by plugins/CMakeLists.txt.
target_sources(vdj_plugin_core PRIVATE usb/usb_frames.cpp)
target_include_directories(vdj_plugin_core PUBLIC usb)

if(PKG_CONFIG_FOUND)
  pkg_check_modules(LIBFTDI1 IMPORTED_TARGET libftdi1)
endif()
if(LIBFTDI1_FOUND)
  add_library(vdj_usb_transport STATIC
    usb/usb_link.cpp usb/serial_port.cpp usb/serial_custom_baud.cpp usb/ftdi_port.cpp)
  target_link_libraries(vdj_usb_transport PUBLIC vdj_plugin_core PRIVATE PkgConfig::LIBFTDI1)
  set_target_properties(vdj_usb_transport PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  foreach(p vdj_usb enttec_pro opendmx)
    vdj_output_plugin(${p} usb/${p}_plugin.cpp)
    target_link_libraries(${p} PRIVATE vdj_usb_transport)
  endforeach()
else()
  message(WARNING "libftdi1-dev not found: the USB-DMX output plug-ins are not built")
endif()
