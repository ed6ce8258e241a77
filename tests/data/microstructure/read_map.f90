! A small reader of the binary map file (sequential unformatted records),
! compiled with gfortran by the tests: prints the title, the release, the
! space-group symbol, the atom count, the grid and the points valued 5.
program read_map
  implicit none
  character(len=80) :: title
  character(len=5) :: rel
  integer(1) :: cell(228)
  character(len=20) :: symb
  integer :: natom, nx, ny, nz, i, j, inside
  real :: rmin, rmax, box(6), steps(3), avg, sig
  real, allocatable :: col(:)
  character(len=256) :: fname
  call get_command_argument(1, fname)
  open(1, file=trim(fname), form='unformatted', access='sequential', status='old')
  read(1) title
  read(1) rel
  read(1) cell
  read(1) symb
  read(1) natom
  read(1)
  read(1)
  read(1)
  read(1) nx, ny, nz, rmin, rmax, box, steps
  read(1) avg, sig
  allocate(col(nz))
  inside = 0
  do i = 1, nx
    do j = 1, ny
      read(1) col
      inside = inside + count(col == 5.0)
    end do
  end do
  close(1)
  write(*,'(a)') trim(title)
  write(*,'(a)') rel
  write(*,'(a)') trim(symb)
  write(*,'(i0,4(1x,i0),2(1x,f6.4))') natom, nx, ny, nz, inside, steps(1), avg
end program read_map
