! A small unformatted reader of the Fourier program's binary map file, used
! by tools/make_fourier_bin_reference.py as an independent check of the
! record layout: every record is read with the sizes the layout documents.
program read_fourier_bin
  implicit none
  character(len=256) :: fname
  character(len=80) :: title
  character(len=5) :: rel
  character(len=20) :: symbol
  integer(kind=1) :: cellimg(228), spgimg(68764)
  integer(kind=1), allocatable :: atomimg(:)
  character(len=150) :: names(4)
  integer :: cols(9), listopt, isyn, npk, nat, ngrid(3), i, j, m
  real :: dmin, dmax, f000, scal, smin, smax, nsig, rmin, rmax, box(6), steps(3), av, sg
  real, allocatable :: rho(:,:,:)
  call get_command_argument(1, fname)
  open(10, file=trim(fname), form='unformatted', access='sequential', status='old')
  read(10) title
  read(10) rel
  read(10) cellimg
  read(10) symbol, spgimg
  read(10) nat
  allocate(atomimg(292*max(nat,1)))
  if (nat > 0) then
    read(10) atomimg(1:292*nat)
  else
    read(10)
  end if
  read(10) names, cols, listopt, dmin, dmax
  read(10) f000, scal, isyn, smin, smax, nsig, npk
  read(10) ngrid, rmin, rmax, box, steps
  read(10) av, sg
  allocate(rho(ngrid(1), ngrid(2), ngrid(3)))
  do i = 1, ngrid(1)
    do j = 1, ngrid(2)
      read(10) rho(i, j, :)
    end do
  end do
  m = 0
  if (npk > 0) read(10) m
  write(*, '(a,a)') 'release ', rel
  write(*, '(a,3i6)') 'gfortran_grid ', ngrid
  write(*, '(a,2i6)') 'gfortran_counts ', nat, npk
  write(*, '(a,i6)') 'gfortran_merged ', m
  write(*, '(a,4es16.7)') 'gfortran_stats ', rmin, rmax, av, sg
  write(*, '(a,9i4,i4)') 'gfortran_columns ', cols, listopt
  write(*, '(a,3es16.7)') 'gfortran_rho ', rho(1,1,1), rho(5,5,5), rho(ngrid(1), 2, 3)
  write(*, '(a,2i6)') 'gfortran_cellbytes ', int(cellimg(1)), int(spgimg(1))
  close(10)
end program read_fourier_bin
