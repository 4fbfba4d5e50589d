# Two Peltrix copies meet through the test conference server under Xvfb with openbox.
add_test(NAME peltrix_e2e_two_instances
         COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/two_instances_xvfb_test.sh ${PROJECT_BINARY_DIR}
                 $<TARGET_FILE:corvane_meeting_server> ${PROJECT_BINARY_DIR}/test-artifacts/peltrix_e2e_two_instances
                 ${PROJECT_SOURCE_DIR}/tests/e2e/golden)
set_tests_properties(peltrix_e2e_two_instances PROPERTIES LABELS "peltrix_program;gui;xvfb" TIMEOUT 300
                     ENVIRONMENT "${PELTRIX_TEST_ENVIRONMENT};${PELTRIX_XCB_ASAN_OPTIONS}")
add_test(NAME peltrix_e2e_two_instances_shellcheck
         COMMAND shellcheck -S warning ${PROJECT_SOURCE_DIR}/tests/e2e/two_instances_xvfb_test.sh)
